#include "sort_value_proxy.h"

namespace hk {

namespace {

// -1, 0 or 1 as left sorts before, with or after right.
int CompareSortValues(const QVariant& left, const QVariant& right) {
    if (!left.isValid() || !right.isValid()) {
        return int(left.isValid()) - int(right.isValid());
    }
    if (left.typeId() == QMetaType::Double && right.typeId() == QMetaType::Double) {
        const double a = left.toDouble();
        const double b = right.toDouble();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    const int order = QString::localeAwareCompare(left.toString(), right.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

SortValueProxy::SortValueProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(kSortRole);
}

bool SortValueProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int order = CompareSortValues(left.data(sortRole()), right.data(sortRole()));
    if (order != 0) {
        return order < 0;
    }
    // A descending sort asks lessThan(right, left): the rows swap here too, so that ties keep
    // the source's order both ways.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

}  // namespace hk
