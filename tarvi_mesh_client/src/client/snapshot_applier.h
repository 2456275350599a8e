#pragma once
// A snapshot applied to the satellite's data, key by key in a fixed order. Every key is
// optional; a key that is absent or of the wrong shape leaves its field alone. A value of the
// wrong kind where a number is required throws MalformedRecord at that key: the keys before it
// stay applied, the ones after it are not.

#include "client/satellite_data.h"

#include <QDateTime>
#include <boost/json/object.hpp>

namespace SnapshotApplier {

void apply(SatelliteData& data, const boost::json::object& snapshot, const QDateTime& now, ApplyEffects& effects);

/// A standby master's address as a base URL ("http://host:8089"), or none when it has no host
/// or an impossible port. Paths, queries and fragments are dropped.
std::optional<QString> normalizeFailoverUrl(const std::optional<QString>& text);

/// Replaces the announced standby in the failover candidates (an empty or invalid announcement
/// removes it).
void updateStandby(SatelliteData& data, const std::optional<QString>& announced);

} // namespace SnapshotApplier
