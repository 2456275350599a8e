#pragma once
// What a master's LAN announcement says, read from one datagram. Anyone on the LAN can send
// datagrams: anything that is not a well-formed announcement of a Tarvi master gives none.

#include "models/discovered_master.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <optional>

std::optional<DiscoveredMasterPos> readAnnouncement(
    const QByteArray& datagram, const QHostAddress& sender, const QDateTime& now);
/// Masters by store name (compared in lower case), then by address text.
QList<DiscoveredMasterPos> sortedMasters(QList<DiscoveredMasterPos> masters);
