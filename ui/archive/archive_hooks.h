#pragma once

#include <QString>
#include <functional>

#include "program_settings.h"

namespace hk {

// What the archive's commands ask of the window and tell it.
struct ArchiveHooks {
    // The settings in force (kept by the window, saved by the settings dialog).
    std::function<ArchiveSettings()> settings;
    std::function<void(const QString&)> showStatus;
    // Something the user must see even when the status line moved on: an error.
    std::function<void(const QString& title, const QString& text)> showError;
};

// "Added to the archive …": the URL as it may be shown.
QString ShownArchiveUrl(const QString& url);

}  // namespace hk
