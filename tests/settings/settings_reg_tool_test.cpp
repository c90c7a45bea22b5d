/*
 * Runs the pixmere-reg program as a child process and checks what it prints, how it exits and what
 * it leaves on disk. Reg forks, sends the child's output to two files, waits, and returns status
 * and texts as a Result; tests chain such runs, and the hive files are the state that passes from
 * one to the next. SetUp points the environment at hives in temporary paths and the children
 * inherit it, so a test that opens RegistryHive::UserHivePath() in its own process sees the same
 * file as the tool. Extra variables for a run lead it to a second hive.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "settings/registry_hive.h"
#include "settings_test_support.h"

// pixmere-reg driven as the newsreader and scripts drive it: as a process, reading its output
// and its exit status.

namespace pixmere {
namespace {

using testing_support::ReadFileBytes;
using testing_support::TempPath;
using testing_support::WriteFileBytes;

struct Result {
  // Exit statuses lie between 0 and 255, so -1 marks a fork that failed or a child ended by a
  // signal.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs pixmere-reg with the arguments; env adds or replaces variables of the test's environment;
// a stack limit other than 0 is the tool's whole stack.
Result Reg(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
           rlim_t stackLimit = 0) {
  // Runs share these two files: O_TRUNC clears the previous output, and the contents are copied
  // into the Result before Reg returns.
  const std::string outFile = TempPath("stdout");
  const std::string errFile = TempPath("stderr");
  const pid_t child = fork();
  if (child == 0) {
    // Set in the child after the fork, so the test's own environment stays as SetUp left it.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (stackLimit != 0) {
      // Lowered between fork and exec, the limit holds for the tool and not for the test process.
      const rlimit limit{stackLimit, stackLimit};
      setrlimit(RLIMIT_STACK, &limit);
    }
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    // By convention argv[0] is the program's path, so the arguments start at index 1. execv wants
    // non-const pointers but does not write through them.
    std::vector<char*> argv{const_cast<char*>(PIXMERE_REG_TOOL)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    execv(PIXMERE_REG_TOOL, argv.data());
    // Reached when execv fails. _exit skips the exit handlers and unflushed buffers copied from
    // the test process, and no case here expects 127, so a tool that did not start cannot pass for
    // one that did.
    _exit(127);
  }
  Result result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  return result;
}

const std::string kGeneral = "Software\\Zembrant\\Image Pixmere\\General";

// Each case has hives of its own.
class PixmereReg : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument replaces a value already set, which keeps the tests away from the hives of
    // whoever runs them.
    setenv("XDG_CONFIG_HOME", TempPath("config").c_str(), 1);
    setenv("ZEMBRANT_MACHINE_HIVE", TempPath("machine.hive").c_str(), 1);
  }
};

TEST_F(PixmereReg, SetThenQueryGivesEachKindInItsForm) {
  // A kind may be given by name, in upper or lower case, or by number: 4 is REG_DWORD and 1 is
  // REG_SZ. 4660 has no name, so it is printed as a number with its data in hex. Dwords accept
  // signed input and print unsigned: -1 comes back as 4294967295 and -2147483648 as 2147483648.
  struct Case {
    const char* name;
    const char* kind;
    const char* data;
    const char* line;
  } cases[] = {
      {"Last Directory", "REG_SZ", "/home/u/dl", "Last Directory\tREG_SZ\t/home/u/dl\n"},
      {"Spaces", "reg_sz", "a b\tc", "Spaces\tREG_SZ\ta b\tc\n"},
      {"Thumb Width", "REG_DWORD", "80", "Thumb Width\tREG_DWORD\t80\n"},
      {"Minus One", "REG_DWORD", "-1", "Minus One\tREG_DWORD\t4294967295\n"},
      {"Lowest", "4", "-2147483648", "Lowest\tREG_DWORD\t2147483648\n"},
      {"Highest", "REG_DWORD", "4294967295", "Highest\tREG_DWORD\t4294967295\n"},
      {"Layout", "REG_BINARY", "00FF0a5C", "Layout\tREG_BINARY\t00ff0a5c\n"},
      {"Empty", "REG_BINARY", "", "Empty\tREG_BINARY\t\n"},
      {"Path", "REG_EXPAND_SZ", "$HOME/x", "Path\tREG_EXPAND_SZ\t$HOME/x\n"},
      {"List", "REG_MULTI_SZ", "one\\0two", "List\tREG_MULTI_SZ\tone\\0two\n"},
      {"Text By Number", "1", "t", "Text By Number\tREG_SZ\tt\n"},
      {"Odd Kind", "4660", "beef", "Odd Kind\t4660\tbeef\n"},
      {"--dashes", "REG_SZ", "--machine", "--dashes\tREG_SZ\t--machine\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "--" ends the options, so the name --dashes and the data --machine are taken as they
    // stand.
    const Result set = Reg({"set", "--", kGeneral, c.name, c.kind, c.data});
    EXPECT_EQ(set.status, 0) << set.err;
    const Result query = Reg({"query", "--", kGeneral, c.name});
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.out, c.line);
  }

  // The browser's store reads what the tool wrote, kind and bytes.
  std::string error;
  auto hive = RegistryHive::Open(RegistryHive::UserHivePath(), &error);
  ASSERT_TRUE(hive) << error;
  // Value names match whatever their case, and -1 lies in the hive as four ff bytes.
  EXPECT_EQ(hive->QueryValue(kGeneral, "minus one")->data, (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff}));
  // The stored text ends with a NUL, which the query output does not show.
  EXPECT_EQ(hive->QueryValue(kGeneral, "LAST DIRECTORY")->data.back(), 0);
}

TEST_F(PixmereReg, QueryOfAKeyListsValuesThenSubkeys) {
  ASSERT_EQ(Reg({"set", "A", "One", "REG_DWORD", "1"}).status, 0);
  ASSERT_EQ(Reg({"set", "A\\Sub", "X", "REG_SZ", "x"}).status, 0);
  ASSERT_EQ(Reg({"set", "A", "Two", "REG_SZ", "2"}).status, 0);
  // The key was made as A and is asked for as a; the subkey line repeats the spelling asked for.
  // Two is listed before the subkey although it was set after it.
  const Result query = Reg({"query", "a"});
  EXPECT_EQ(query.status, 0);
  EXPECT_EQ(query.out, "One\tREG_DWORD\t1\nTwo\tREG_SZ\t2\na\\Sub\n");
}

TEST_F(PixmereReg, ExitStatusSaysWhatHappened) {
  ASSERT_EQ(Reg({"set", "K\\Child", "V", "REG_SZ", "v"}).status, 0);
  // Status 1 answers a well-formed request that finds nothing or cannot be carried out, and 2 a
  // malformed one. The numbers 4294967296 and -2147483649 lie one step outside the accepted range,
  // and "abc" has an odd count of hex digits. Order matters: the last three cases empty K from the
  // bottom up, value, child, then key, since a key with a subkey is not deleted.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"query", "K", "Missing"}, 1},
      {{"query", "No\\Such"}, 1},
      {{"delete", "K", "Missing"}, 1},
      {{"delete", "K"}, 1},  // it has a subkey
      {{"delete", "No\\Such"}, 1},
      {{"export", "No\\Such", TempPath("none.dump")}, 1},
      {{"import", TempPath("missing.dump")}, 1},
      {{}, 2},
      {{"frobnicate", "K"}, 2},
      {{"query"}, 2},
      {{"query", "K", "V", "extra"}, 2},
      {{"set", "K", "V", "REG_DWORD"}, 2},
      {{"set", "K", "V", "REG_WHAT", "1"}, 2},
      {{"set", "K", "V", "REG_DWORD", "12x"}, 2},
      {{"set", "K", "V", "REG_DWORD", "4294967296"}, 2},
      {{"set", "K", "V", "REG_DWORD", "-2147483649"}, 2},
      {{"set", "K", "V", "REG_BINARY", "abc"}, 2},
      {{"set", "K", "V", "REG_BINARY", "zz"}, 2},
      {{"set", "K\\\\Empty", "V", "REG_SZ", "x"}, 2},
      {{"query", "\\K"}, 2},
      {{"--bogus", "query", "K"}, 2},
      {{"--machine", "import", "file"}, 2},
      {{"delete", "K\\Child", "V"}, 0},
      {{"delete", "K\\Child"}, 0},
      {{"delete", "K"}, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const Result run = Reg(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // A run that fails has to say why on its error output.
    if (c.status != 0) {
      EXPECT_FALSE(run.err.empty());
    }
  }
  // The last case deleted K, so the same key now gives 1.
  EXPECT_EQ(Reg({"query", "K"}).status, 1);
  EXPECT_NE(Reg({"--help"}).out.find("query KEY [NAME]"), std::string::npos);
}

// A user who never ran the browser has no hive: asking about a key answers "no key" and leaves
// no file or folder behind, in either hive.
TEST_F(PixmereReg, AnswerFromNoHiveMakesNone) {
  const std::string config = TempPath("config");
  const std::string machine = TempPath("machine.hive");
  // Delete and export are asked as well as query, since opening a hive to change it could create
  // the file just as easily.
  const std::vector<std::vector<std::string>> asks = {
      {"query", kGeneral},
      {"query", kGeneral, "Last Directory"},
      {"delete", kGeneral, "Last Directory"},
      {"delete", kGeneral},
      {"export", kGeneral, TempPath("none.dump")},
      {"--machine", "query", kGeneral},
      {"--machine", "delete", kGeneral},
  };
  for (const auto& args : asks) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const Result run = Reg(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no key"), std::string::npos) << run.err;
    // access returns nonzero for a path that is absent. Checking after each run lets the trace
    // name the command that made something.
    EXPECT_NE(access(config.c_str(), F_OK), 0) << "the settings folder was made";
    EXPECT_NE(access(machine.c_str(), F_OK), 0) << "the machine hive was made";
    // An export that finds no key must not leave an empty dump behind.
    EXPECT_NE(access(TempPath("none.dump").c_str(), F_OK), 0);
  }
  // Once a value is there the same questions are answered from the file.
  ASSERT_EQ(Reg({"set", kGeneral, "Last Directory", "REG_SZ", "/dl"}).status, 0);
  EXPECT_EQ(Reg({"query", kGeneral, "Last Directory"}).out, "Last Directory\tREG_SZ\t/dl\n");
}

TEST_F(PixmereReg, ExportThenImportIntoAnotherHiveRoundTrips) {
  const std::string root = "Software\\Zembrant\\Image Pixmere";
  // A text that ends in a backslash is the awkward one, because the dump format also puts a
  // backslash before a line feed inside a text.
  ASSERT_EQ(Reg({"set", root + "\\General", "Last Directory", "REG_SZ", "C:\\dl\\"}).status, 0);
  ASSERT_EQ(Reg({"set", root + "\\General", "Thumb Width", "REG_DWORD", "-7"}).status, 0);
  ASSERT_EQ(Reg({"set", root + "\\ControlBars-Bar0", "State", "REG_BINARY", "000a5c0d"}).status, 0);
  // DumpKey leaves expandable texts out of the browser's own move, but the tool's export has to
  // carry them; the comparison of whole query outputs below includes this value and the list.
  ASSERT_EQ(Reg({"set", root + "\\General", "Expands", "REG_EXPAND_SZ", "$HOME"}).status, 0);
  ASSERT_EQ(Reg({"set", root + "\\General", "List", "REG_MULTI_SZ", "a\\0b"}).status, 0);
  const std::string dump = TempPath("export.dump");
  ASSERT_EQ(Reg({"export", root, dump}).status, 0);
  // Searching backwards from position 0 can match at the start alone, so 0 means that the dump
  // opens with these records. The root holds no values, so its record is followed directly by that
  // of a subkey.
  EXPECT_EQ(ReadFileBytes(dump).rfind("0 0 Software\\Zembrant\\Image Pixmere\n0 0 ", 0), 0u);

  // Another configuration folder means a hive without these keys, so what the queries find there
  // came out of the dump.
  const std::map<std::string, std::string> other = {{"XDG_CONFIG_HOME", TempPath("other-config")}};
  const Result import = Reg({"import", dump}, other);
  ASSERT_EQ(import.status, 0) << import.err;
  for (const std::string& key : {root + "\\General", root + "\\ControlBars-Bar0"})
    EXPECT_EQ(Reg({"query", key}, other).out, Reg({"query", key}).out);
  EXPECT_EQ(Reg({"query", root + "\\General", "Last Directory"}, other).out,
            "Last Directory\tREG_SZ\tC:\\dl\\\n");

  // A record that cannot be applied fails the import; the ones before it stay.
  const std::string bad = TempPath("bad.dump");
  // The first record is complete; the second promises 99 bytes and has the five of "short".
  WriteFileBytes(bad, "2 0 Good\nName\nyes\n3 0 Good\nRaw\n99\nshort");
  EXPECT_EQ(Reg({"import", bad}).status, 1);
  EXPECT_EQ(Reg({"query", "Good", "Name"}).out, "Name\tREG_SZ\tyes\n");
}

// A key deeper than 512 levels is refused before the hive is touched; a hive made before the
// limit that holds one exports without recursing through it, down to 512 levels, and the export
// imports whole.
TEST_F(PixmereReg, KeysDeeperThan512LevelsAreRefusedAndNeverWalked) {
  const Result tooDeep = Reg({"set", testing_support::DeepKey("A", 513), "v", "REG_SZ", "x"});
  // A key that is too deep counts as a malformed request, like a bad path, and not as one that
  // failed.
  EXPECT_EQ(tooDeep.status, 2);
  EXPECT_NE(tooDeep.err.find("512"), std::string::npos) << tooDeep.err;
  EXPECT_LT(tooDeep.err.size(), 200u) << "the key is not printed whole";
  EXPECT_NE(access(RegistryHive::UserHivePath().c_str(), F_OK), 0) << "no hive was made";
  // 512 levels are still accepted, and this run makes the hive file before the deep chain is
  // planted at the same path.
  EXPECT_EQ(Reg({"set", testing_support::DeepKey("A", 512), "v", "REG_SZ", "x"}).status, 0);

  testing_support::PlantDeepChain(RegistryHive::UserHivePath(), "Deep", 3000);
  const std::string dump = TempPath("deep.dump");
  // An export that recursed through 3,000 levels would outgrow these 256 KiB and end by a signal,
  // which Reg reports as -1.
  const Result exported = Reg({"export", "Deep", dump}, {}, 256 * 1024);
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string text = ReadFileBytes(dump);
  size_t keys = 0;
  // Counts the records that create keys, one to a level; records for values start with another
  // kind and do not match.
  for (size_t at = 0; (at = text.find("0 0 Deep", at)) != std::string::npos; ++at) ++keys;
  EXPECT_EQ(keys, RegistryHive::kMaxKeyDepth);
  // Level 500 lies within the limit and its value is in the dump; level 600 lies beyond it and is
  // not.
  EXPECT_NE(text.find("\nv\n500\n"), std::string::npos);
  EXPECT_EQ(text.find("\nv\n600\n"), std::string::npos);

  const std::map<std::string, std::string> other = {{"XDG_CONFIG_HOME", TempPath("other")}};
  EXPECT_EQ(Reg({"import", dump}, other).status, 0);
  EXPECT_EQ(Reg({"query", testing_support::DeepKey("Deep", 500), "v"}, other).out, "v\tREG_SZ\t500\n");
}

TEST_F(PixmereReg, MachineHiveIsASeparateFile) {
  ASSERT_EQ(Reg({"--machine", "set", "M", "Where", "REG_SZ", "machine"}).status, 0);
  // The option works after the arguments as well as before the command.
  EXPECT_EQ(Reg({"query", "M", "Where", "--machine"}).out, "Where\tREG_SZ\tmachine\n");
  // The user's hive has no key M, so the same question without the option gives 1.
  EXPECT_EQ(Reg({"query", "M", "Where"}).status, 1);

  const std::string dump = TempPath("machine.dump");
  ASSERT_EQ(Reg({"--machine", "export", "M", dump}).status, 0);
  // The 1 in the second field of both headers marks the machine hive.
  EXPECT_EQ(ReadFileBytes(dump), "0 1 M\n2 1 M\nWhere\nmachine\n");
}

TEST_F(PixmereReg, DamagedHiveIsReportedAndLeftAsItWas) {
  const std::string config = TempPath("damaged-config");
  const std::string file = config + "/Zembrant/user.hive";
  ASSERT_EQ(Reg({"set", "A", "B", "REG_SZ", "c"}, {{"XDG_CONFIG_HOME", config}}).status, 0);
  std::string bytes = ReadFileBytes(file);
  ASSERT_GT(bytes.size(), 100u);
  // The size was asserted above, so the loop stays inside the string; the rest of the file is kept
  // as it was.
  for (size_t i = 0; i < 100; ++i) bytes[i] = 'X';
  WriteFileBytes(file, bytes);

  const Result run = Reg({"query", "A"}, {{"XDG_CONFIG_HOME", config}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
  // find gives the first line feed, and its being the last character shows that the message is one
  // line long.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  EXPECT_EQ(Reg({"set", "A", "B", "REG_SZ", "d"}, {{"XDG_CONFIG_HOME", config}}).status, 1);
  // Neither the query nor the attempt to write may put a fresh hive in place of the damaged file.
  EXPECT_EQ(ReadFileBytes(file), bytes);
}

}  // namespace
}  // namespace pixmere
