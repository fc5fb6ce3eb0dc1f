#pragma once

#include <QSortFilterProxyModel>

namespace hk {

// What a cell sorts by: a double for a number (its text may read "#3" or "0,01"), the text for
// words, nothing for an empty cell.
inline constexpr int kSortRole = Qt::UserRole;

// Sorts by kSortRole: numbers as numbers, an empty cell first, equal cells in the source's
// order whichever way the column sorts.
class SortValueProxy : public QSortFilterProxyModel {
  public:
    explicit SortValueProxy(QObject* parent);

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace hk
