#pragma once
// A door into the client's private dispatcher and data for tests and fuzzing, so that frames
// can be fed without a socket. Not used by the application.

#include "client/tarvi_satellite_client.h"

class TarviSatelliteClientTestAccess {
public:
    static void handleWsMessage(TarviSatelliteClient& client, const QString& frame) { client._handleWsMessage(frame); }
    static void applySnapshot(TarviSatelliteClient& client, const boost::json::object& s) { client._applySnapshot(s); }
    static void resetData(TarviSatelliteClient& client) { client._data = SatelliteData {}; }
    static void setDemoMode(TarviSatelliteClient& client, bool on) { client._isDemoMode = on; }
    static SatelliteData& data(TarviSatelliteClient& client) { return client._data; }
};
