#!/bin/sh
# Each program on the user's PATH has a manual page (docs/man/NAME.1) that lists exactly the
# options its --help lists, and the page formats without a warning where groff is installed.
#   man_pages.sh BUILD-DIRECTORY MAN-DIRECTORY PROGRAM...
build=$1
pages=$2
shift 2
fail=0

# The options named in a text: words of one or two dashes and a letter, after a space, a
# bracket, a bar, a comma or a parenthesis (so "one-line" is no option, "-1" neither).
options() {
  grep -oE '(^|[][ ,|(])--?[A-Za-z][-A-Za-z]*' | sed -E 's/^[][ ,|(]//' | sort -u
}
# The text of a page with roff's dashes, fonts and escapes taken out.
page_text() {
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\e/\\/g' -e 's/\\&//g' "$1"
}

for program in "$@"; do
  page="$pages/$program.1"
  if [ ! -f "$page" ]; then
    echo "FAIL: $program has no manual page $page"
    fail=1
    continue
  fi
  help=$("$build/$program" --help) || {
    echo "FAIL: $program --help did not end with 0"
    fail=1
    continue
  }
  printf '%s\n' "$help" | options >"$TMPDIR/help.options"
  page_text "$page" | options >"$TMPDIR/page.options"
  if ! diff -u "$TMPDIR/help.options" "$TMPDIR/page.options" >"$TMPDIR/diff"; then
    echo "FAIL: the options of $program --help (-) and of $page (+) differ:"
    grep -E '^[-+]' "$TMPDIR/diff" | grep -vE '^(---|\+\+\+) '
    fail=1
  fi
  grep -q "^\.TH $(echo "$program" | tr a-z A-Z | sed 's/-/\\\\-/g') 1 " "$page" ||
    { echo "FAIL: $page is not titled as $program in section 1"; fail=1; }
  if command -v groff >/dev/null 2>&1; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; fail=1; }
  fi
  [ "$fail" -eq 0 ] && echo "$program: $(wc -l <"$TMPDIR/help.options") options, the same in both"
done
# A page for a program that is not installed would describe nothing.
for page in "$pages"/*.1; do
  name=$(basename "$page" .1)
  case " $* " in
    *" $name "*) ;;
    *) echo "FAIL: $page is the page of no installed program"; fail=1 ;;
  esac
done
exit "$fail"
