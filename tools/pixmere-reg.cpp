// pixmere-reg: the settings hive's command line, for the newsreader, scripts and people.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pixmere-reg-values.h"
#include "settings/registry_hive.h"
#include "settings/settings_dump.h"

namespace pixmere {
namespace {

// Runs one command against a settings hive and returns its exit status. Run separates options from
// words, then checks the number of arguments, the key path and, for set, the kind and data, so
// that bad usage is reported before a hive is opened. It then opens the one hive chosen by
// --machine and hands it to the command's function. Import branches off earlier, because the
// records of its file decide which hives are needed.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: pixmere-reg [--machine] COMMAND ARGUMENTS\n"
    "\n"
    "  query KEY [NAME]        print the value NAME of KEY, or every value of KEY followed by its\n"
    "                          subkeys\n"
    "  set KEY NAME KIND DATA  write a value, making KEY and its parents when they are missing\n"
    "  delete KEY [NAME]       delete the value NAME, or the key KEY itself with its values; a key\n"
    "                          that still has subkeys is not deleted\n"
    "  export KEY FILE         write KEY and everything below it to FILE in the settings dump form\n"
    "                          (values of every kind; the move of the former settings tree at\n"
    "                          start-up carries REG_SZ, REG_DWORD and REG_BINARY only)\n"
    "  import FILE             apply a dump written by export; each record goes to the hive it\n"
    "                          names (the user's or the machine's), so --machine is not taken here\n"
    "\n"
    "  --machine               use the machine hive instead of the user's\n"
    "  --help                  print this text\n"
    "  --                      end of the options (for a NAME or DATA beginning with --)\n"
    "\n"
    "KEY is written with backslashes: 'Software\\Zembrant\\Image Pixmere\\General'. Names of keys\n"
    "and values ignore letter case.\n"
    "\n"
    "query prints one line per value, NAME<TAB>KIND<TAB>DATA, and after them one line per\n"
    "subkey holding the subkey's full path and no TAB. Texts are printed as they are stored.\n"
    "\n"
    "KIND is REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD or REG_MULTI_SZ, or for any other kind\n"
    "its number; set takes the name (in any letter case) or the number. DATA is:\n"
    "  REG_SZ, REG_EXPAND_SZ  the text\n"
    "  REG_DWORD              a decimal number, printed unsigned; set also takes it negative\n"
    "                         (-1 is 4294967295)\n"
    "  REG_MULTI_SZ           the texts joined by the two characters \\0\n"
    "  REG_BINARY and others  the bytes in hexadecimal, printed in lower case\n"
    "  (a REG_DWORD that is not four bytes long is printed in hexadecimal too)\n"
    "\n"
    "Hives: the user's is $XDG_CONFIG_HOME/Zembrant/user.hive (~/.config when unset), the\n"
    "machine's $ZEMBRANT_MACHINE_HIVE or /etc/Zembrant/machine.hive.\n"
    "\n"
    "Exit status: 0 done, 1 not found or failed, 2 bad usage.\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "pixmere-reg: %s\nTry 'pixmere-reg --help'.\n", why.c_str());
  return kBadUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "pixmere-reg: %s\n", why.c_str());
  return kFailed;
}

// Prints the reason itself, so a caller that gets null has only to return a failure. The caller
// owns the hive. Only the machine hive asks for kReadableByAll; the user's is opened with the
// default access.
std::unique_ptr<RegistryHive> OpenHive(bool machine) {
  std::string error;
  auto hive = machine
                  ? RegistryHive::Open(RegistryHive::MachineHivePath(), &error, HiveAccess::kReadableByAll)
                  : RegistryHive::Open(RegistryHive::UserHivePath(), &error);
  if (!hive) std::fprintf(stderr, "pixmere-reg: %s\n", error.c_str());
  return hive;
}

// False only when the hive's file is plainly missing; anything else (a file that cannot be
// read, say) is left to the open, which says why.
bool HiveFileExists(bool machine) {
  const std::string file = machine ? RegistryHive::MachineHivePath() : RegistryHive::UserHivePath();
  struct stat info {};
  // errno is looked at only after stat has failed, so it belongs to this call. A path with a plain
  // file in place of a folder gives ENOTDIR, not ENOENT, and so counts as present.
  return ::stat(file.c_str(), &info) == 0 || errno != ENOENT;
}

void PrintValue(const RegistryValue& value) {
  const std::string line = value.name + '\t' + reg_tool::KindName(value.kind) + '\t' +
                           reg_tool::FormatData(value.kind, value.data) + '\n';
  // Written by length, because a NUL within the line would cut it short if it were printed as a C
  // string.
  std::fwrite(line.data(), 1, line.size(), stdout);
}

int Query(RegistryHive& hive, const std::string& key, const std::vector<std::string>& rest) {
  if (!rest.empty()) {
    const auto value = hive.QueryValue(key, rest[0]);
    // KeyExists only picks the message here: the lookup has already failed, either for want of the
    // value or of the whole key.
    if (!value) return Fail(hive.KeyExists(key) ? "no value '" + rest[0] + "' in " + key : "no key " + key);
    PrintValue(*value);
    return kDone;
  }
  // A key without values or subkeys prints nothing and succeeds, so a missing key has to be told
  // apart from it first.
  if (!hive.KeyExists(key)) return Fail("no key " + key);
  // Both loops count up until the hive returns nothing for an index. Values come before subkeys,
  // the order the help text promises to scripts.
  for (size_t i = 0; auto value = hive.EnumValue(key, i); ++i) PrintValue(*value);
  for (size_t i = 0; auto name = hive.EnumKey(key, i); ++i) {
    // The full path can be passed back as KEY to go one level deeper, and having no TAB it can be
    // told from a value's line.
    const std::string line = key + '\\' + *name + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return kDone;
}

int Set(RegistryHive& hive, const std::string& key, const std::string& name, uint32_t kind,
        const std::vector<uint8_t>& data) {
  // The key is made first so that SetValue has somewhere to write. Nothing here takes a new key
  // back if writing the value then fails.
  if (hive.CreateKey(key, "") != 0) return Fail("cannot make the key " + key);
  if (hive.SetValue(key, name, kind, data.data(), data.size()) != 0) return Fail("cannot write " + name);
  return kDone;
}

// An argument after the key narrows the deletion to that one value; without it the key itself
// goes. Since a name is recognised by its presence and not its content, an empty NAME still means
// a value and does not delete the key.
int Delete(RegistryHive& hive, const std::string& key, const std::vector<std::string>& rest) {
  if (!rest.empty()) {
    if (hive.DeleteValue(key, rest[0]) != 0)
      return Fail(hive.KeyExists(key) ? "no value '" + rest[0] + "' in " + key : "no key " + key);
    return kDone;
  }
  if (!hive.KeyExists(key)) return Fail("no key " + key);
  // A first subkey at index 0 explains the refusal; otherwise the message stays general.
  if (hive.DeleteKey(key) != 0)
    return Fail(hive.EnumKey(key, 0) ? key + " has subkeys: delete them first" : "cannot delete " + key);
  return kDone;
}

int Export(RegistryHive& hive, bool machine, const std::string& key, const std::string& file) {
  // Checked before FILE is opened, because opening it with trunc empties a file already there. The
  // dump is also built in memory first, for the same reason.
  if (!hive.KeyExists(key)) return Fail("no key " + key);
  std::string dump;
  // The flag is the reverse of machine: true is passed for the user's hive. kAll keeps values of
  // every kind in the dump.
  DumpKey(hive, !machine, key, key, dump, DumpKinds::kAll);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(dump.data(), static_cast<std::streamsize>(dump.size()));
  // Closing flushes what is still buffered, so a late write error, such as a full disk, shows in
  // the stream's state tested next.
  out.close();
  if (!out) return Fail("cannot write " + file + ": " + std::strerror(errno));
  return kDone;
}

int Import(const std::string& file) {
  // A trial open, closed again at once, so that an unreadable file gets its own message with the
  // system's reason before any record is applied.
  if (!std::ifstream(file, std::ios::binary))
    return Fail("cannot read " + file + ": " + std::strerror(errno));
  // Both arrays are indexed by the machine flag: 0 is the user's hive, 1 the machine's. The hives
  // are owned here and outlive LoadDump, which receives plain pointers.
  std::unique_ptr<RegistryHive> hives[2];
  // Kept apart from the pointers because a failed open also leaves null. Without it each further
  // record for that hive would try again and repeat the error message.
  bool tried[2] = {false, false};
  // A hive is opened when the first record asks for it, so a dump holding only the user's records
  // never opens the machine hive.
  const int status = LoadDump(file, [&](bool machine) -> RegistryHive* {
    if (!tried[machine]) {
      tried[machine] = true;
      hives[machine] = OpenHive(machine);
    }
    return hives[machine].get();
  });
  // Records are not rolled back, so the message says that the earlier ones stay applied.
  if (status != 0) return Fail("a record of " + file + " could not be applied; the records before it were");
  return kDone;
}

int Run(int argc, char** argv) {
  bool machine = false;
  std::vector<std::string> words;
  // Options may stand anywhere among the words until "--" turns this off. From then on everything
  // is a word, even a second "--" or "--help".
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--machine") {
      machine = true;
    } else if (options && arg == "--help") {
      std::fputs(kUsage, stdout);
      return kDone;
    } else if (options && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      return Usage("unknown option " + arg);
    } else {
      // Words with a single dash land here too, so "set KEY NAME REG_DWORD -1" works without "--".
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("no command given");

  const std::string command = words[0];
  const std::vector<std::string> args(words.begin() + 1, words.end());
  // Counts leave out the command's own name, and both bounds are inclusive. The fixed indexes
  // further down, such as args[3] for set and args[1] for export, rely on these limits.
  struct Shape {
    const char* name;
    size_t least;
    size_t most;
  };
  static constexpr Shape kShapes[] = {
      {"query", 1, 2}, {"set", 4, 4}, {"delete", 1, 2}, {"export", 2, 2}, {"import", 1, 1}};
  const Shape* shape = nullptr;
  for (const Shape& s : kShapes)
    if (command == s.name) shape = &s;
  if (!shape) return Usage("unknown command '" + command + "'");
  if (args.size() < shape->least || args.size() > shape->most)
    return Usage("wrong number of arguments to " + command);

  // Handled before the key check, since its argument is a file name and not a key path.
  if (command == "import") {
    if (machine) return Usage("import takes the hive from each record of the file; leave out --machine");
    return Import(args[0]);
  }
  const std::string& key = args[0];
  if (!RegistryHive::IsValidKeyPath(key)) {
    // Two backslashes make three levels. The count only chooses the clearer message; the path has
    // already been found invalid.
    const size_t levels = static_cast<size_t>(std::count(key.begin(), key.end(), '\\')) + 1;
    if (levels > RegistryHive::kMaxKeyDepth)
      return Usage("the key is " + std::to_string(levels) + " levels deep; a key may be at most " +
                   std::to_string(RegistryHive::kMaxKeyDepth));
    return Usage("'" + key + "' is not a key path (empty part or NUL)");
  }

  // Set's kind and data are checked before the hive is touched.
  std::optional<uint32_t> kind;
  // Both stay empty for the other commands; only the set branch dereferences them.
  std::optional<std::vector<uint8_t>> data;
  if (command == "set") {
    kind = reg_tool::ParseKind(args[2]);
    if (!kind) return Usage("unknown value kind '" + args[2] + "'");
    data = reg_tool::ParseData(*kind, args[3]);
    if (!data) return Usage("'" + args[3] + "' is not data of kind " + reg_tool::KindName(*kind));
  }

  // Opening a hive makes it (and its folders); a command that only reads or removes has nothing
  // to do in a hive that is not there, and must leave no file behind answering so.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // set is let through because it may have to create the hive. For the rest, no hive file means no
  // key, so the answer is worded like that of a key missing from an existing hive.
  if (command != "set" && !HiveFileExists(machine)) return Fail("no key " + key);
  const auto hive = OpenHive(machine);
  if (!hive) return kFailed;
  if (command == "query") return Query(*hive, key, rest);
  if (command == "set") return Set(*hive, key, args[1], *kind, *data);
  if (command == "delete") return Delete(*hive, key, rest);
  // Only export is left: the shape table has refused unknown commands and import has returned
  // already.
  return Export(*hive, machine, key, args[1]);
}

}  // namespace
}  // namespace pixmere

int main(int argc, char** argv) {
  return pixmere::Run(argc, argv);
}
