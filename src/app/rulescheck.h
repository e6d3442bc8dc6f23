#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class TOptionsForm;

// The address forms of the Options window as the user's folder holds them now.
void showRuleBookIn(TOptionsForm* form);

// Wires the Options window's check for new address rules: the window asks,
// the network fetches address within timeout from a server that trustedPem
// (or, without it, the system's trust store) vouches for, and the window
// judges the bytes; written sets are listed at once.
void connectRulesCheck(TOptionsForm* form, const QString& address,
                       std::chrono::milliseconds timeout,
                       const std::optional<QByteArray>& trustedPem = std::nullopt);
