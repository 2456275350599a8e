#pragma once
// Every duration of the satellite, with the values the display runs with, and the one clock
// every "now" reading goes through. Tests shorten the durations (the reconnection schedule runs
// in milliseconds) and may move the clock.

#include <QDateTime>

#include <chrono>
#include <functional>

struct Timings {
    using ms = std::chrono::milliseconds;
    ms handshakeTimeout {8000}; ///< the master's answer to the handshake
    ms httpTimeout {8000}; ///< snapshot requests and writes
    ms wsConnectTimeout {8000}; ///< opening the real-time channel
    ms wsCloseTimeout {1000}; ///< waiting for the channel to close
    ms heartbeatPeriod {30000}; ///< a PING this often while connected
    ms heartbeatSilence {75000}; ///< longer than this without a PONG is a time-out
    ms reconnectStep {4000}; ///< reconnection after 1, 2, 3 steps, then every 3 steps
    int reconnectMaxSteps = 3;
    ms discoveryPrune {5000}; ///< the discovered masters are pruned this often
    ms discoveryMaxAge {25000}; ///< a master not heard of for longer is forgotten
    ms healthProbeTimeout {450}; ///< one host of a subnet scan
    ms standbyProbeTimeout {4000};
    ms mediaTimeout {15000};
    ms boardClock {1000}; ///< the board's clock ticks
    ms newTicketHighlight {6000};
    ms updateCheckDelay {4000};
    ms updateCheckPeriod {4 * 3600 * 1000};
};

struct Clock {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};
