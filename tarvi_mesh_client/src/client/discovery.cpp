/*
 * Turns one received datagram into a master record, or into nothing, and sorts such records. A
 * datagram passes three checks in turn: it must parse as a JSON object, name an accepted service
 * after trimming and lower-casing, and yield a record whose address is not empty.
 */
#include "client/discovery.h"

#include "json/lenient.h"

#include <algorithm>

namespace json = tarvi::json;

std::optional<DiscoveredMasterPos> readAnnouncement(
    const QByteArray& datagram, const QHostAddress& sender, const QDateTime& now)
{
    const auto value = json::parseJson(std::string_view(datagram.constData(), std::size_t(datagram.size())));
    if (!value || !value->is_object())
        return std::nullopt;
    const auto& map = value->get_object();
    const QString service = json::text(map, "service").trimmed().toLower();
    if (service != u"tarvi_pos_mesh" && service != u"lethum_pos_mesh" && service != u"tarvi_pos_master")
        return std::nullopt;
    // An IPv4 sender seen through a dual-stack socket is given in its plain form.
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    const QString from = isV4 ? QHostAddress(v4).toString() : sender.toString();
    try {
        auto master = DiscoveredMasterPos::fromJson(map, from, now);
        if (master.ip().isEmpty())
            return std::nullopt;
        return master;
    } catch (const json::MalformedRecord&) {
        return std::nullopt;
    }
}

QList<DiscoveredMasterPos> sortedMasters(QList<DiscoveredMasterPos> masters)
{
    // Equal names are ordered by address as text, not as numbers, so with the same prefix an
    // address ending in .10 comes before one ending in .9.
    std::stable_sort(masters.begin(), masters.end(), [](const auto& a, const auto& b) {
        const int byName = a.storeName().toLower().compare(b.storeName().toLower());
        return byName != 0 ? byName < 0 : a.ip() < b.ip();
    });
    return masters;
}
