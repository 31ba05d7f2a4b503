#pragma once

#include "app/ListSelection.h"
#include "ui/ListDragGesture.h"

#include <QStringList>
#include <QTreeView>

#include <functional>

class FileListModel;
class QDropEvent;
class WindowPointer;

// ListView1: the file list shown in one column. Delete and double-click remove
// the selected entry, the mouse reorders entries by dragging, and files dropped
// from the desktop are added. The list never starts a drag of its own. Only a
// press on an entry selects it: a click in the empty part below the entries
// keeps the selection, so a double-click there removes the selected entry too.
class FileListView : public QTreeView, public ListSelection {
    Q_OBJECT

public:
    FileListView(FileListModel& model, WindowPointer& windowPointer, const QString& dragPointerPath,
                 QWidget* parent = nullptr);

    // ListSelection
    int selectedPosition() const override;
    void select(int position) override;
    void scrollIntoView(int position) override;
    void focusList() override;

    ListDragGesture& dragGesture() { return m_gesture; }

    // What is done with the paths of files and folders dropped from outside.
    void setDropHandler(std::function<void(const QStringList&)> dropPaths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void removeSelected();
    bool acceptDrop(QDropEvent& event) const;

    FileListModel& m_model;
    WindowPointer& m_windowPointer;
    ListDragGesture m_gesture;
    std::function<void(const QStringList&)> m_dropPaths;
};
