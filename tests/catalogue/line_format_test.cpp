/*
 * Checks the text form of a catalogue record in both directions: ParseField and ParseLenientInt
 * read, EscapeField and AppendRecordLine write. AllFields splits a whole line by repeated
 * ParseField calls on one shrinking view, and the last test uses it to read back a record it has
 * just written.
 */
#include "catalogue/line_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace pixmere {
namespace {

// Each ParseField call takes what it read off the front of `line`, a copy of the caller's view,
// until nothing is left. The bound of 8 keeps a call that consumes nothing from looping forever;
// the longest line here has six fields.
std::vector<std::string> AllFields(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  for (int i = 0; i < 8 && !line.empty(); ++i) {
    ParseField(line, field);
    fields.push_back(field);
  }
  return fields;
}

TEST(LineFormat, ParseFieldSplitsAndUnescapes) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {R"(c:\\dl\\x\,y.jpg,A subject\, with comma,alt.pics,1234,900,1)",
       {R"(c:\dl\x,y.jpg)", "A subject, with comma", "alt.pics", "1234", "900", "1"}},
      {"/dl/a.jpg", {"/dl/a.jpg"}},
      {"a,,c", {"a", "", "c"}},
      {",a", {"a"}},                 // one leading comma is dropped
      {"trailing\\", {"trailing"}},  // a final lone backslash is dropped
      {"x\\\\", {"x\\"}},            // an escaped backslash at the end stays
      {"\\,\\,,b", {",,", "b"}},     // escaped commas do not split
      {std::string("n\0l,\xff\xfe", 6), {std::string("n\0l", 3), "\xff\xfe"}},  // bytes pass
  };
  for (const Case& c : cases) EXPECT_EQ(AllFields(c.line), c.fields) << c.line;
}

// The comma left in front is the one the next call drops: after "a", the line "a,,c" is ",,c",
// which gives an empty field and leaves ",c".
TEST(LineFormat, ParseFieldLeavesTheCommaForTheNextCall) {
  std::string_view line = "ab\\,c,rest";
  std::string field;
  ParseField(line, field);
  EXPECT_EQ(field, "ab,c");
  EXPECT_EQ(line, ",rest");
}

TEST(LineFormat, EscapeFieldOnlyTouchesCommasAndBackslashes) {
  EXPECT_EQ(EscapeField(R"(c:\pics\a,b.jpg)"), R"(c:\\pics\\a\,b.jpg)");
  EXPECT_EQ(EscapeField("plain text"), "plain text");
  EXPECT_EQ(EscapeField(""), "");
  // Explicit lengths, since a string built from the bare literal would end at the NUL byte.
  EXPECT_EQ(EscapeField(std::string("\0,\r", 3)), std::string("\0\\,\r", 4));
}

// Reading stops at the first character that does not fit, and values out of range clamp to the
// int32_t limits instead of wrapping.
TEST(LineFormat, LenientNumbers) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"1234", 1234},
      {"  42", 42},
      {"\t-7", -7},
      {"+9", 9},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {" - 5", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"1e5", 1},
      {"0x10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLenientInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(LineFormat, RecordLineRoundTrips) {
  ImageEntry e;
  e.path = R"(/home/u/dl/x,y\z.jpg)";
  e.subject = "A subject, with comma \\ and backslash";
  e.newsgroup = "alt.binaries.pictures";
  e.size = -5;
  e.decodeTime = INT32_MIN;
  e.isProtected = 4;  // any non-zero state is written as 1
  std::string line;
  AppendRecordLine(line, e);
  EXPECT_EQ(line,
            "/home/u/dl/x\\,y\\\\z.jpg,A subject\\, with comma \\\\ and backslash,alt.binaries.pictures,-5,"
            "-2147483648,1\r\n");

  // Leaves out the CR LF, which would otherwise end up in the last field.
  std::string_view rest(line.data(), line.size() - 2);
  EXPECT_EQ(AllFields(rest),
            (std::vector<std::string>{e.path, e.subject, e.newsgroup, "-5", "-2147483648", "1"}));
}

}  // namespace
}  // namespace pixmere
