#!/bin/sh
# Checks that no source file under src/ includes a folder of a higher layer. The layers, from the
# ground up, are the rows of the README's layout table; a folder may include its own and any
# below it. Prints each include that runs upwards and exits 1 when there is one.
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
exec perl -e '
my @order = qw(resources base settings pictures catalogue commands frame list viewer link app);
my %rank; @rank{@order} = 0 .. $#order;
my $bad = 0;
for my $file (sort glob("src/*/*.h src/*/*.cpp src/*/*/*.h src/*/*/*.cpp")) {
  my ($from) = $file =~ m{^src/(\w+)/};
  unless (exists $rank{$from}) { print "$file: folder $from is in no layer\n"; $bad = 1; next }
  open my $in, "<", $file or die "$file: $!\n";
  while (<$in>) {
    next unless m{^\s*#\s*include\s+"(\w+)/};
    next unless exists $rank{$1} && $rank{$1} > $rank{$from};
    print "$file:$.: includes $1/, a layer above $from/\n";
    $bad = 1;
  }
}
exit $bad;
'
