#include "list/label_bytes.h"

#include <QFile>
#include <algorithm>

namespace pixmere {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

QString Decoded(const std::string& bytes, size_t from, size_t count) {
  return QFile::decodeName(QByteArray::fromRawData(bytes.data() + from, static_cast<qsizetype>(count)));
}

// How many bytes at the front of bytes show as text, or nothing when no cut between two bytes
// does (the text ends inside the characters of one byte sequence).
std::optional<size_t> BytesShowingPrefix(const std::string& bytes, const QString& text) {
  for (size_t count = 0; count <= bytes.size(); ++count) {
    const QString shown = Decoded(bytes, 0, count);
    if (shown == text) return count;
    if (shown.size() > text.size() + 4) break;  // every byte shows as one character at most
  }
  return std::nullopt;
}

// The same for the end of bytes.
std::optional<size_t> BytesShowingSuffix(const std::string& bytes, const QString& text) {
  for (size_t count = 0; count <= bytes.size(); ++count) {
    const QString shown = Decoded(bytes, bytes.size() - count, count);
    if (shown == text) return count;
    if (shown.size() > text.size() + 4) break;
  }
  return std::nullopt;
}

}  // namespace

QString FileText(const std::string& bytes) {
  return Decoded(bytes, 0, bytes.size());
}

std::optional<std::string> EditedLabelBytes(const std::string& labelBytes, const QString& typed) {
  const QString shown = FileText(labelBytes);
  const qsizetype shorter = std::min(shown.size(), typed.size());
  qsizetype prefix = 0;
  while (prefix < shorter && shown[prefix] == typed[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < shorter - prefix && shown[shown.size() - 1 - suffix] == typed[typed.size() - 1 - suffix])
    ++suffix;

  // The kept parts are cut where whole byte sequences meet: a cut inside the characters of one
  // sequence moves outwards, by a few characters at most.
  constexpr qsizetype kLongestSequence = 4;
  for (qsizetype front = prefix; front >= std::max<qsizetype>(0, prefix - kLongestSequence); --front) {
    const std::optional<size_t> head = BytesShowingPrefix(labelBytes, shown.left(front));
    if (!head) continue;
    for (qsizetype back = suffix; back >= std::max<qsizetype>(0, suffix - kLongestSequence); --back) {
      const std::optional<size_t> tail = BytesShowingSuffix(labelBytes, shown.right(back));
      if (!tail || *head + *tail > labelBytes.size()) continue;
      const QString middle = typed.mid(front, typed.size() - front - back);
      if (middle.contains(kReplacement)) continue;
      std::string bytes = labelBytes.substr(0, *head);
      bytes += QFile::encodeName(middle).toStdString();
      bytes += labelBytes.substr(labelBytes.size() - *tail);
      if (FileText(bytes) == typed) return bytes;
    }
  }
  // No cut keeps the old bytes: the text as typed, if it can stand for bytes.
  if (typed.contains(kReplacement)) return std::nullopt;
  return QFile::encodeName(typed).toStdString();
}

}  // namespace pixmere
