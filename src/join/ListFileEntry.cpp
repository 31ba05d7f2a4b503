/*
 * Decides whether a path can travel as one line of the joiner's list file, and otherwise gives the
 * reason. listFileEntryProblem checks for a line feed first and then for white space at the end.
 * requireListFileEntry turns a non-empty reason into a StepFailure and passes the path through
 * visiblePath, so the message stays on one line.
 */
#include "join/ListFileEntry.h"

#include "app/ErrorReport.h"

namespace {

// The white space the joiner drops at the end of a line.
bool droppedAtLineEnd(QChar c) {
    // A line feed is not in this set, because it is refused at any position before this check
    // runs.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// The path as one line of text: control characters as C escapes.
QString visiblePath(const QString& path) {
    QString shown;
    for (const QChar c : path) {
        switch (c.unicode()) {
            case '\n':
                shown += QStringLiteral("\\n");
                break;
            case '\r':
                shown += QStringLiteral("\\r");
                break;
            case '\t':
                shown += QStringLiteral("\\t");
                break;
            case '\v':
                shown += QStringLiteral("\\v");
                break;
            case '\f':
                shown += QStringLiteral("\\f");
                break;
            default:
                // Any other control character, and DEL, is shown as \x with two hex digits, so
                // 0x1b becomes "\x1b".
                if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                    shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    shown += c;
        }
    }
    return shown;
}

}  // namespace

QString listFileEntryProblem(const QString& path) {
    // A line feed anywhere splits the entry, not only one at the end.
    if (path.contains(QLatin1Char('\n')))
        return QStringLiteral(
            "its name holds a line break, which the joiner's list of pictures "
            "cannot carry; rename the file to join it");
    // Only the last character is checked here, so a "\r" inside the name passes. An empty path
    // passes both checks.
    if (!path.isEmpty() && droppedAtLineEnd(path.back()))
        return QStringLiteral(
            "its name ends with white space, which the joiner's list of "
            "pictures cannot carry; rename the file to join it");
    return {};
}

void requireListFileEntry(const QString& path) {
    const QString problem = listFileEntryProblem(path);
    if (problem.isEmpty()) return;
    throw StepFailure(QStringLiteral("Cannot join \"%1\": %2").arg(visiblePath(path), problem));
}
