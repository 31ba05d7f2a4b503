#include "platform/NamePattern.h"

namespace {

// Wildcard match of already case-folded texts. On a mismatch after a "*", the
// star takes one more character and the match resumes, which is linear in the
// common cases and never worse than name length times pattern length.
bool wildcardMatch(const QString& name, const QString& pattern) {
    const QChar star(QLatin1Char('*'));
    const QChar any(QLatin1Char('?'));
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == star) {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern.at(p) == any || pattern.at(p) == name.at(n))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == star) ++p;
    return p == pattern.size();
}

}  // namespace

bool matchesNamePattern(const QString& name, const QString& pattern) {
    const QString foldedName = name.toCaseFolded();
    const QString foldedPattern = pattern.toCaseFolded();
    if (wildcardMatch(foldedName, foldedPattern)) return true;
    if (foldedPattern.endsWith(QStringLiteral(".*"))) {
        return wildcardMatch(foldedName, foldedPattern.chopped(2));
    }
    if (foldedPattern.endsWith(QLatin1Char('.')) && !foldedName.contains(QLatin1Char('.'))) {
        return wildcardMatch(foldedName, foldedPattern.chopped(1));
    }
    return false;
}
