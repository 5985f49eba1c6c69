#pragma once

#include "board/BoardExportOptions.h"
#include "board/GridOptions.h"
#include "board/RGBA.h"

#include <QString>

namespace mosaro {

class SettingsStore;

// The application-wide preferences, one object per process. Reads the settings store once (and
// again only when the store switches files) and writes every change through at once; applying a
// changed value to windows is the caller's business.
class AppSettings
{
public:
    static AppSettings& shared();

    // A settings object over `store`, read now.
    explicit AppSettings(SettingsStore& store);

    RGBA background() const { return m_background; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    // As stored, not clamped; its writers keep it within 0.2 to 1.
    double windowOpacity() const { return m_windowOpacity; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    bool showTooltips() const { return m_showTooltips; }
    FlipPivot flipPivot() const { return m_flipPivot; }
    FlipPivot focusFlipPivot() const { return m_focusFlipPivot; }
    ExportImageFormat exportFormat() const { return m_exportFormat; }

    void setBackground(RGBA value);
    void setAlwaysOnTop(bool value);
    void setWindowOpacity(double value);
    void setKeepAspectRatio(bool value);
    void setShowTooltips(bool value);
    void setFlipPivot(FlipPivot value);
    void setFocusFlipPivot(FlipPivot value);
    void setExportFormat(ExportImageFormat value);

    // Every field back to its default, written through together.
    void resetToDefaults();

    static constexpr RGBA defaultBackground{0.11, 0.11, 0.12, 1};
    static constexpr double defaultWindowOpacity = 1.0;
    static constexpr bool defaultShowTooltips = true;
    static constexpr FlipPivot defaultFlipPivot = FlipPivot::cursor;
    static constexpr FlipPivot defaultFocusFlipPivot = FlipPivot::center;
    static constexpr ExportImageFormat defaultExportFormat = ExportImageFormat::jpeg;

    static inline const QString backgroundKey = QStringLiteral("background");
    static inline const QString alwaysOnTopKey = QStringLiteral("alwaysOnTop");
    static inline const QString windowOpacityKey = QStringLiteral("windowOpacity");
    static inline const QString keepAspectRatioKey = QStringLiteral("keepAspectRatio");
    static inline const QString showTooltipsKey = QStringLiteral("showTooltips");
    static inline const QString flipPivotKey = QStringLiteral("flipPivot");
    // Not "focusFlipPivot": the stored name predates the Focus view's name.
    static inline const QString focusFlipPivotKey = QStringLiteral("subFlipPivot");
    static inline const QString exportFormatKey = QStringLiteral("exportFormat");

private:
    void load();

    SettingsStore* m_store;
    quint64 m_generation = 0;
    RGBA m_background = defaultBackground;
    bool m_alwaysOnTop = false;
    double m_windowOpacity = defaultWindowOpacity;
    bool m_keepAspectRatio = false;
    bool m_showTooltips = defaultShowTooltips;
    FlipPivot m_flipPivot = defaultFlipPivot;
    FlipPivot m_focusFlipPivot = defaultFocusFlipPivot;
    ExportImageFormat m_exportFormat = defaultExportFormat;
};

} // namespace mosaro
