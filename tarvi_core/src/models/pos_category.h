#pragma once
// One catalog category from the snapshot. The display keeps only its name and display order.

#include "models/shared_record.h"

#include <QString>
#include <boost/json/object.hpp>

struct PosCategoryData {
    QString name {};
    int displayOrder = 0;

    bool operator==(const PosCategoryData&) const = default;
};

class PosCategory : public SharedRecord<PosCategoryData> {
public:
    PosCategory() = default;
    explicit PosCategory(PosCategoryData data)
        : SharedRecord(std::move(data))
    {
    }

    /// `name` is the text form of "name" (or ""); `displayOrder` the integer part of a numeric
    /// "display_order" (text such as "3" gives 0). The category's other keys are not kept.
    static PosCategory fromMap(const boost::json::object& map);
    boost::json::object toMap() const;

    TARVI_FIELD(name, QString)
    int displayOrder() const { return data().displayOrder; }
};
