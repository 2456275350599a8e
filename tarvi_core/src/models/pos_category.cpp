/*
 * Maps a catalog category to and from JSON under the same two keys; a display order that is absent
 * or not a JSON number keeps the default 0.
 */
#include "models/pos_category.h"

#include "json/lenient.h"

namespace json = tarvi::json;

PosCategory PosCategory::fromMap(const boost::json::object& map)
{
    PosCategoryData d;
    d.name = json::text(map, "name");
    if (const auto* v = json::field(map, "display_order"); v && json::isNumber(*v))
        d.displayOrder = json::saturatedInt(json::integerPart(*v));
    return PosCategory(std::move(d));
}

boost::json::object PosCategory::toMap() const
{
    boost::json::object m;
    m["name"] = json::toValue(data().name);
    m["display_order"] = std::int64_t(data().displayOrder);
    return m;
}
