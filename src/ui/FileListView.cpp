#include "ui/FileListView.h"

#include "app/ListEditing.h"
#include "scan/DropFiles.h"
#include "ui/FileListModel.h"
#include "ui/WindowPointer.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <utility>

FileListView::FileListView(FileListModel& model, WindowPointer& windowPointer,
                           const QString& dragPointerPath, QWidget* parent)
    : QTreeView(parent),
      m_model(model),
      m_windowPointer(windowPointer),
      m_gesture(*this, *this, model, windowPointer, dragPointerPath) {
    setModel(&model);
    setToolTip(
        QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                       "line to right and out of window to reveal full names."));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long paths run past the right edge until the user widens the column.
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Pointer moves without a pressed button reset the window's pointer.
    setMouseTracking(true);
    // Dragging inside the list reorders by itself; Qt's drag and drop only
    // brings files in from outside.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

int FileListView::selectedPosition() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

void FileListView::select(int position) {
    // Selecting moves the current entry too, without the view's own scrolling:
    // the commands decide what comes into view.
    const bool scrollsBySelf = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(
        m_model.index(position - 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(scrollsBySelf);
}

void FileListView::scrollIntoView(int position) {
    scrollTo(m_model.index(position - 1), QAbstractItemView::EnsureVisible);
}

void FileListView::focusList() { setFocus(Qt::OtherFocusReason); }

void FileListView::setDropHandler(std::function<void(const QStringList&)> dropPaths) {
    m_dropPaths = std::move(dropPaths);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    // Only the key code counts: Shift, Ctrl and Alt are not looked at.
    if (event->key() == Qt::Key_Delete) {
        removeSelected();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    QTreeView::mousePressEvent(event);
    m_gesture.buttonPressed();
    if (indexAt(event->position().toPoint()).isValid()) m_gesture.entryClicked();
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    // The view's own selecting by dragging is left out: the gesture decides.
    m_gesture.pointerMoved(event->position().toPoint());
    event->accept();
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    // A release only ends the gesture. The view's own release handling is left
    // out: after a press in the empty part it would select the entry under the
    // release, or clear the selection when released in the empty part again, and
    // a following Delete or double-click would act on that. The selection changes
    // on a press on an entry, never on a release.
    setState(NoState);
    m_gesture.buttonReleased();
    event->accept();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    removeSelected();
    event->accept();
}

void FileListView::removeSelected() {
    const int before = m_model.count();
    removeSelectedEntry(m_model, *this, m_windowPointer);
    // The view would select the next entry by itself; after a removal nothing is
    // selected, so a second Delete removes nothing.
    if (m_model.count() != before) selectionModel()->clearSelection();
}

bool FileListView::acceptDrop(QDropEvent& event) const {
    // The list only reads the dropped paths. It takes a drop as a copy (or a link)
    // and never as a move, so the file manager never removes the dropped files.
    const Qt::DropActions possible = event.possibleActions();
    const Qt::DropAction action = possible.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : possible.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                      : Qt::IgnoreAction;
    if (!m_dropPaths || !event.mimeData() || !acceptsDrop(*event.mimeData()) ||
        action == Qt::IgnoreAction) {
        event.ignore();
        return false;
    }
    event.setDropAction(action);
    event.accept();
    return true;
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) { acceptDrop(*event); }

void FileListView::dragMoveEvent(QDragMoveEvent* event) { acceptDrop(*event); }

void FileListView::dropEvent(QDropEvent* event) {
    if (acceptDrop(*event)) m_dropPaths(droppedPaths(*event->mimeData()));
}
