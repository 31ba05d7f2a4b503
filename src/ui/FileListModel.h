#pragma once

#include "app/FileList.h"

#include <QAbstractListModel>
#include <QStringList>

// The file list's entries: one path text per row, in join order. Rows are entries,
// so a QPersistentModelIndex follows an entry through insertions and becomes
// invalid when its entry is removed or the list is cleared.
class FileListModel : public QAbstractListModel, public FileList {
    Q_OBJECT

public:
    explicit FileListModel(QObject* parent = nullptr);

    // FileList: positions 1..count().
    int count() const override;
    QString textAt(int position) const override;
    void append(const QString& text) override;
    void insert(int position, const QString& text) override;
    void remove(int position) override;
    void clear() override;

    // Replaces the text of the entry at `position`, keeping the entry itself.
    void setTextAt(int position, const QString& text);

    // The header of the one column; empty until the window sets it when it loads.
    void setHeaderText(const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void checkPosition(int position, int last) const;

    QStringList m_texts;
    QString m_headerText;
};
