/*
 * Grants and checks the signed leases that let a device talk to the master. A handshake body goes
 * through authenticate(), which on success ends in grant(); that stamps the lease, has sign()
 * compute its MAC and encodes it as a token. Later tokens come back through check() or deviceOf(),
 * which both rely on verify() to decode them and recompute the same MAC. The secret, the clock,
 * the cut-off instant and the set of revoked devices are shared state, so a change to sign() must
 * suit granting and verifying alike.
 */
#include "lease_authority.h"

#include "json/lenient.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace json = tarvi::json;
namespace bj = boost::json;

namespace {

Refusal refusal(int status, const char* code, const QString& message)
{
    return Refusal {status, QString::fromLatin1(code), message};
}

// Folds the XOR of every byte pair into one value instead of stopping at the first difference, so
// the time taken does not depend on where two equally long values part. Different lengths return
// at once, which also keeps b[i] in range.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bj::object Refusal::toJson() const
{
    bj::object o;
    o["success"] = false;
    o["error_code"] = json::toValue(errorCode);
    o["message"] = json::toValue(message);
    return o;
}

LeaseAuthority::LeaseAuthority(QByteArray secret)
    : _secret(std::move(secret))
    , _nowMs([] { return QDateTime::currentMSecsSinceEpoch(); })
    , _pairingCode(randomPairingCode())
{
}

QString LeaseAuthority::randomPairingCode()
{
    // Draws 0 to 999999 and pads with zeros on the left, so 42 becomes "000042" and the code is
    // six characters long.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

QString LeaseAuthority::sign(const LanLeaseToken& lease) const
{
    auto unsigned_ = lease.toJson();
    // The signature field gets the same fixed value whether the lease is new or already signed;
    // otherwise verify() would hash different bytes from grant().
    unsigned_["signature"] = "";
    const std::string payload = json::serialize(unsigned_);
    const QByteArray mac
        = QMessageAuthenticationCode::hash(QByteArray::fromStdString(payload), _secret, QCryptographicHash::Sha256);
    // The 32 MAC bytes become 43 characters here, without padding.
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Checks neither revocation nor pairing; the caller must have done so.
LeaseAuthority::Grant LeaseAuthority::grant(
    const QString& deviceId, const QString& deviceName, SatelliteAppType::Value appType)
{
    // A lease issued right after expireAll() must not fall under it, and a renewed lease differs
    // from the one it replaces even within the same millisecond.
    const qint64 issued = std::max({now(), _expiredUpToMs + 1, _lastIssuedMs + 1});
    _lastIssuedMs = issued;
    LanLeaseTokenData d;
    d.deviceId = deviceId;
    d.deviceName = deviceName.isEmpty() ? d.deviceName : deviceName;
    d.appType = appType;
    d.clientName = _identity.storeName;
    d.tenantSlug = _identity.tenantSlug;
    d.masterHwid = _identity.masterHwid;
    d.masterIp = _identity.advertisedIp;
    d.masterPort = _identity.port;
    d.currencySymbol = _identity.currencySymbol;
    d.issuedAtMs = issued;
    d.validUntilMs = issued + _validityMs;
    LanLeaseToken lease(d);
    // The signature covers the lease's JSON as it stands here, so a field of it changed after this
    // line would make verify() reject the lease.
    d.signature = sign(lease);
    lease = LanLeaseToken(std::move(d));
    return Grant {lease, lease.encodeToken()};
}

std::optional<LanLeaseToken> LeaseAuthority::verify(const QString& token) const
{
    const auto lease = LanLeaseToken::decodeToken(token);
    if (!lease || lease->deviceId().isEmpty())
        return std::nullopt;
    if (!constantTimeEquals(sign(*lease).toLatin1(), lease->signature().toLatin1()))
        return std::nullopt;
    if (!lease->isValidAtMs(now()) || lease->issuedAtMs() <= _expiredUpToMs)
        return std::nullopt;
    return lease;
}

std::optional<Refusal> LeaseAuthority::check(const QString& token, const QString& deviceId) const
{
    // Revocation comes before the token, so a revoked device that names itself reads 403 even with
    // a missing or expired token. An empty result means access is granted.
    if (!deviceId.isEmpty() && isRevoked(deviceId))
        return refusal(403, "DEVICE_REVOKED", QStringLiteral("Cet appareil a été révoqué par la caisse principale."));
    if (token.trimmed().isEmpty())
        return refusal(401, "MISSING_TOKEN", QStringLiteral("Jeton d'accès manquant."));
    const auto lease = verify(token.trimmed());
    if (!lease || (!deviceId.isEmpty() && lease->deviceId() != deviceId))
        return refusal(
            401, "INVALID_LEASE", QStringLiteral("Bail invalide ou expiré : appairez de nouveau cet écran."));
    // Needed for callers that name no device: only the lease then tells whose id to look up.
    if (isRevoked(lease->deviceId()))
        return refusal(403, "DEVICE_REVOKED", QStringLiteral("Cet appareil a été révoqué par la caisse principale."));
    return std::nullopt;
}

std::optional<QString> LeaseAuthority::deviceOf(const QString& token) const
{
    const auto lease = verify(token.trimmed());
    return lease ? std::optional<QString>(lease->deviceId()) : std::nullopt;
}

void LeaseAuthority::expireAll()
{
    _expiredUpToMs = now();
}

std::variant<LeaseAuthority::Grant, Refusal> LeaseAuthority::authenticate(const bj::object& body)
{
    const QString deviceId = json::text(body, "device_id").trimmed();
    if (deviceId.isEmpty())
        return refusal(400, "INVALID_REQUEST", QStringLiteral("\"device_id\" manquant."));
    if (isRevoked(deviceId))
        return refusal(403, "DEVICE_REVOKED", QStringLiteral("Cet appareil a été révoqué par la caisse principale."));
    const QString deviceName = json::text(body, "device_name").trimmed();
    const auto appType = json::enumFrom(body, "app_type", SatelliteAppType::fromCode);

    // A device that still holds a valid lease of this master is welcome without a code.
    const QString existing = json::text(body, "existing_lease_token").trimmed();
    // A stale or foreign lease is no error here: the request goes on to the pairing step as if
    // none had been sent.
    if (!existing.isEmpty()) {
        if (const auto lease = verify(existing); lease && lease->deviceId() == deviceId)
            return grant(deviceId, deviceName, appType);
    }
    if (_pairingRequired) {
        const auto code = json::optTrimmedText(body, "pairing_code");
        if (!code)
            return refusal(401, "PAIRING_REQUIRED",
                QStringLiteral("Code d'appairage requis : saisissez le code affiché sur la caisse."));
        if (!constantTimeEquals(code->toUtf8(), _pairingCode.toUtf8()))
            return refusal(401, "INVALID_PAIRING_CODE", QStringLiteral("Code d'appairage incorrect."));
    }
    return grant(deviceId, deviceName, appType);
}
