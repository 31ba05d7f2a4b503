#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

#include <functional>

class FileListModel;
class ListSelection;
class QAbstractItemView;
class WindowPointer;

// Reordering the file list by dragging an entry with the mouse. The dragged
// entry's text changes places with whatever entry is under the pointer at each
// move, so the texts travel, not the entries. The gesture is not held back by
// the busy state.
class ListDragGesture {
public:
    ListDragGesture(QAbstractItemView& view, ListSelection& selection, FileListModel& model,
                    WindowPointer& windowPointer, QString dragPointerPath);

    // A mouse button went down anywhere in the list.
    void buttonPressed();
    // An entry was clicked: the list shows the drag pointer and the selected entry
    // becomes the one that travels.
    void entryClicked();
    // The pointer moved to `position` (the list's viewport coordinates).
    void pointerMoved(const QPoint& position);
    // A mouse button went up over the list.
    void buttonReleased();

    bool buttonDown() const { return m_buttonDown; }
    // Position of the dragged entry; 0 when there is none or it no longer exists.
    int draggedPosition() const;

    // Where the pointer is on the screen, in pixels from its top edge; the
    // automatic scrolling looks at this and nothing else.
    void setScreenPointerY(std::function<int()> screenPointerY);

private:
    void scrollNeighbourIntoView(int q);

    QAbstractItemView& m_view;
    ListSelection& m_selection;
    FileListModel& m_model;
    WindowPointer& m_windowPointer;
    QString m_dragPointerPath;
    std::function<int()> m_screenPointerY;
    bool m_buttonDown = false;
    QPersistentModelIndex m_dragged;
};
