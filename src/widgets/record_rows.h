#pragma once

#include "widgets/virtual_list.h"

#include <QList>

#include <functional>

namespace kivelo {

// The delegate of a list whose rows show one record each: `create` makes an empty row, `bind`
// shows a record in it, and the row type's static heightFor(record, width) gives its height.
template<typename Row, typename Record>
class RecordRows : public VirtualList::Delegate {
public:
    using Create = std::function<Row *(QWidget *parent)>;
    using Bind = void (Row::*)(const Record &);

    RecordRows(Create create, Bind bind) : _create(std::move(create)), _bind(bind) {}

    // The records on show, in order.
    QList<Record> records;

    QWidget *createRow(QWidget *parent) override { return _create(parent); }
    void bindRow(QWidget *row, int index) override { (static_cast<Row *>(row)->*_bind)(records.at(index)); }
    int rowHeight(int index, int width) override { return Row::heightFor(records.at(index), width); }

private:
    Create _create;
    Bind _bind;
};

} // namespace kivelo
