#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// Small path and file helpers used all over the program. Paths are bytes with '/' separators.

namespace pixmere {

// Where the files shared with the newsreader live (images.txt, add.txt, view.txt, ...):
// $PIXMERE_HOME when set; else $XDG_DATA_HOME/Zembrant/Image Pixmere/ (created). Never the
// executable's directory: a program does not write beside itself. Always ends with '/'.
std::string ProgramDirectory();

// The path names an entry of any kind (file, directory, ...).
bool FileExists(const std::string& path);

// The text is at least as long as the suffix and ends with it, ignoring ASCII case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// The part after the last '/'; the whole text when there is none.
std::string FileNameOf(std::string_view path);

// The path made absolute (against the current directory when relative) and normal: no empty or
// "." components, each ".." taking away the component before it (as a shell's cd does), and no
// final '/' except for the root itself. Empty when the current directory cannot be had.
std::string AbsoluteNormalPath(std::string_view path);

// The text up to and including the last '/' (empty when there is none); without that final '/'
// when keepSeparator is false.
std::string DirectoryOf(std::string_view path, bool keepSeparator);

// The two paths name one directory: the same text ignoring ASCII case and a final '/', or
// (through links, "..", a second mount) the same device and inode.
bool IsSameDirectory(const std::string& a, const std::string& b);

// Lower-cased names of every entry of the directory (sub-directories too), leaving out names
// that end with "thu" in any case and the program's own temporary files (IsTemporaryName).
// Nothing when the directory cannot be listed (missing, unreachable, or an error part way
// through), which callers must tell apart from an empty directory.
std::optional<std::unordered_set<std::string>> DirectoryNameSet(const std::string& directory);

}  // namespace pixmere
