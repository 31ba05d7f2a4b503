/*
 * Holds the file list's texts for Qt views, addressed from outside by positions counted from 1
 * while Qt rows count from 0. Every public change checks its position first and throws StepFailure
 * when it is out of range. Each change is then wrapped in the model's begin and end notifications,
 * so attached views stay in step.
 */
#include "ui/FileListModel.h"

#include "app/ErrorReport.h"

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

int FileListModel::count() const { return static_cast<int>(m_texts.size()); }

QString FileListModel::textAt(int position) const {
    checkPosition(position, count());
    // Position 1 is row 0, so a list of 3 texts accepts positions 1 to 3 here.
    return m_texts.at(position - 1);
}

// Appending inserts at count()+1, the one position past the end that insert allows; with 3 texts
// the new one becomes row 3.
void FileListModel::append(const QString& text) { insert(count() + 1, text); }

void FileListModel::insert(int position, const QString& text) {
    // The limit is count()+1 here, one more than for reading, so a text can go after the last one.
    checkPosition(position, count() + 1);
    const int row = position - 1;
    beginInsertRows(QModelIndex(), row, row);
    m_texts.insert(row, text);
    endInsertRows();
}

void FileListModel::remove(int position) {
    checkPosition(position, count());
    const int row = position - 1;
    beginRemoveRows(QModelIndex(), row, row);
    m_texts.removeAt(row);
    endRemoveRows();
}

void FileListModel::clear() {
    // Clearing an empty list sends no reset notification.
    if (m_texts.isEmpty()) return;
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

void FileListModel::setTextAt(int position, const QString& text) {
    checkPosition(position, count());
    m_texts[position - 1] = text;
    const QModelIndex changed = index(position - 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileListModel::setHeaderText(const QString& text) {
    m_headerText = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= count()) return {};
    if (role == Qt::DisplayRole) return m_texts.at(index.row());
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return m_headerText;
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    // Selectable only: entries are never edited in place and never dragged out.
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FileListModel::checkPosition(int position, int last) const {
    if (position < 1 || position > last) {
        throw StepFailure(
            QStringLiteral("Index out of bounds: the file list has no position %1").arg(position));
    }
}
