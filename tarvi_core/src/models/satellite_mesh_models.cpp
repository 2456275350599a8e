/*
 * Converts satellite kinds to and from their wire codes, and a lease to and from its JSON map and
 * token text. Encoding runs toJson(), compact serialisation, then base64url; decoding reverses
 * these steps and ends in fromJson(). The steps before fromJson() can refuse a token, whereas
 * fromJson() fills gaps with defaults. Validity is a separate question, answered by comparing a
 * time with the lease's end.
 */
#include "models/satellite_mesh_models.h"

#include "models/enum_alias.h"
#include "json/lenient.h"

using namespace Qt::Literals::StringLiterals;
namespace json = tarvi::json;
namespace bj = boost::json;

namespace SatelliteAppType {

Value fromCode(std::optional<QStringView> code)
{
    // Each code that code() returns needs a row here, otherwise a kind written by toJson() would
    // read back as kds.
    static constexpr Alias<Value> table[] = {
        {"kds"_L1, kds},
        {"kdscuisine"_L1, kds},
        {"cuisine"_L1, kds},
        {"kiosk"_L1, kiosk},
        {"kioskclient"_L1, kiosk},
        {"borne"_L1, kiosk},
        {"tv"_L1, tv},
        {"ordercallingscreen"_L1, tv},
        {"calling"_L1, tv},
        {"tv_browser"_L1, tvBrowser},
        {"smart_tv"_L1, tvBrowser},
        {"web_tv"_L1, tvBrowser},
        {"waiter"_L1, waiter},
        {"waitertablet"_L1, waiter},
        {"serveur"_L1, waiter},
    };
    return lookupAlias(code, AliasTrim::yes, table, kds);
}

QString code(Value type)
{
    switch (type) {
    case kds:
        return u"kds"_s;
    case kiosk:
        return u"kiosk"_s;
    case tv:
        return u"tv"_s;
    case tvBrowser:
        return u"tv_browser"_s;
    case waiter:
        return u"waiter"_s;
    }
    // Reached only for a value outside the enumerators. With no default label in the switch,
    // compilers can warn when a new kind lacks a case.
    return u"kds"_s;
}

} // namespace SatelliteAppType

LanLeaseToken LanLeaseToken::fromJson(const bj::object& map)
{
    LanLeaseTokenData d;
    d.deviceId = json::text(map, "device_id");
    d.deviceName = json::text(map, "device_name", d.deviceName);
    const auto appType = json::optText(map, "app_type");
    // The view borrows the characters held by appType, so that local must stay alive during the
    // call.
    d.appType = SatelliteAppType::fromCode(appType ? std::optional<QStringView>(*appType) : std::nullopt);
    d.clientName = json::text(map, "client_name");
    d.tenantSlug = json::text(map, "tenant_slug", d.tenantSlug);
    d.masterHwid = json::text(map, "master_hwid");
    d.masterIp = json::text(map, "master_ip");
    d.masterPort = json::lenientInt(map, "master_port").value_or(d.masterPort);
    d.tier = json::text(map, "tier", d.tier);
    d.currencySymbol = json::text(map, "currency_symbol", d.currencySymbol);
    d.issuedAtMs = json::lenientInt(map, "issued_at_ms").value_or(0);
    // An unreadable end time becomes 0, the Unix epoch, so such a lease counts as expired at any
    // present-day time.
    d.validUntilMs = json::lenientInt(map, "valid_until_ms").value_or(0);
    d.signature = json::text(map, "signature");
    return LanLeaseToken(std::move(d));
}

bj::object LanLeaseToken::toJson() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(13);
    m["device_id"] = json::toValue(d.deviceId);
    m["device_name"] = json::toValue(d.deviceName);
    m["app_type"] = json::toValue(SatelliteAppType::code(d.appType));
    m["client_name"] = json::toValue(d.clientName);
    m["tenant_slug"] = json::toValue(d.tenantSlug);
    m["master_hwid"] = json::toValue(d.masterHwid);
    m["master_ip"] = json::toValue(d.masterIp);
    m["master_port"] = std::int64_t(d.masterPort);
    m["tier"] = json::toValue(d.tier);
    m["currency_symbol"] = json::toValue(d.currencySymbol);
    m["issued_at_ms"] = std::int64_t(d.issuedAtMs);
    m["valid_until_ms"] = std::int64_t(d.validUntilMs);
    m["signature"] = json::toValue(d.signature);
    return m;
}

QString LanLeaseToken::encodeToken() const
{
    const std::string compact = json::serialize(toJson());
    const QByteArray utf8(compact.data(), qsizetype(compact.size()));
    // Base64url output is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<LanLeaseToken> LanLeaseToken::decodeToken(QStringView token)
{
    const QStringView trimmed = token.trimmed();
    // toLatin1() has no defined result for characters outside Latin-1, so non-ASCII text is
    // refused before the conversion can alter it.
    for (QChar c : trimmed)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    // Without the abort flag Qt skips illegal characters and decodes the rest, so a damaged token
    // could yield altered bytes instead of none.
    const auto decoded = QByteArray::fromBase64Encoding(
        trimmed.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // The JSON parser validates UTF-8, so malformed sequences are refused here too.
    const auto value
        = json::parseJson(std::string_view(decoded.decoded.constData(), std::size_t(decoded.decoded.size())));
    // Valid JSON is not enough: a token wrapping "[1]" parses but holds no object. An empty token
    // fails as well, since empty text is not JSON.
    if (!value || !value->is_object())
        return std::nullopt;
    // An expired lease still decodes; callers ask isValidAt() or isValidNow() for that.
    return fromJson(value->get_object());
}

bool LanLeaseToken::isValidAt(const QDateTime& at) const
{
    // Epoch milliseconds make the result independent of the time zone of `at`. With validUntilMs
    // 1000, 999 is valid and 1000 is not.
    return isValidAtMs(at.toMSecsSinceEpoch());
}

bool LanLeaseToken::isValidNow() const
{
    // Uses this device's own clock, so a clock running ahead ends the lease early.
    return isValidAtMs(QDateTime::currentMSecsSinceEpoch());
}
