#include "app/ListEditing.h"

#include "app/BusyState.h"
#include "app/ErrorReport.h"
#include "app/ErrorTags.h"
#include "app/FileList.h"
#include "app/ListSelection.h"
#include "app/Procedure.h"

void removeSelectedEntry(FileList& list, ListSelection& selection, const BusyState& busy) {
    if (busy.isBusy()) return;
    if (list.count() == 0) return;
    const int selected = selection.selectedPosition();
    if (selected < 1) return;
    list.remove(selected);
}

// Both moves exchange the selected entry with a neighbour by inserting a copy of
// its text next to that neighbour and removing the original, so the moved entry
// stays selected and in view and travels exactly one position per press.
namespace {

enum class Direction { Up, Down };

void moveSelectedEntry(ErrorReporter& errors, const char* tag, Direction direction, FileList& list,
                       ListSelection& selection, const BusyState& busy) {
    Procedure procedure(errors, QString::fromLatin1(tag));
    if (!procedure.test(100, [&] { return !busy.isBusy(); })) return;
    if (!procedure.test(102, [&] { return list.count() > 0; })) return;
    int p = 0;
    procedure.step(104, [&] { p = selection.selectedPosition(); });
    const bool atEdge = procedure.test(106, [&] {
        // With nothing selected there is nothing to move either.
        if (p < 1) return true;
        return direction == Direction::Up ? p < 2 : p >= list.count();
    });
    if (atEdge) {
        procedure.step(118, [&] { selection.focusList(); });
        return;
    }
    const int target = direction == Direction::Up ? p - 1 : p + 1;
    procedure.step(108, [&] {
        const QString text = list.textAt(p);
        list.insert(direction == Direction::Up ? p - 1 : p + 2, text);
    });
    procedure.step(110, [&] { list.remove(direction == Direction::Up ? p + 1 : p); });
    procedure.step(112, [&] { selection.select(target); });
    procedure.step(114, [&] { selection.scrollIntoView(target); });
    procedure.step(116, [&] { selection.focusList(); });
}

}  // namespace

void moveUpCommand(ErrorReporter& errors, FileList& list, ListSelection& selection,
                   const BusyState& busy) {
    moveSelectedEntry(errors, ErrorTags::kMoveUp, Direction::Up, list, selection, busy);
}

void moveDownCommand(ErrorReporter& errors, FileList& list, ListSelection& selection,
                     const BusyState& busy) {
    moveSelectedEntry(errors, ErrorTags::kMoveDown, Direction::Down, list, selection, busy);
}

void clearListCommand(ErrorReporter& errors, FileList& list, const BusyState& busy) {
    Procedure procedure(errors, QString::fromLatin1(ErrorTags::kClearList));
    procedure.step(100, [&] {
        if (!busy.isBusy()) list.clear();
    });
}
