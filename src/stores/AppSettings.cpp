/*
 * Keeps each preference twice, as a member that the getters read and as a value in the settings
 * store. load fills the members from the store, and each setter updates its member and then writes
 * it through under the same key. shared compares store generations on every call and reloads after
 * a switch of files, so a reference kept from earlier sees the new values only once shared runs
 * again. An object built directly over a store reads at construction and makes no such check.
 */
#include "stores/AppSettings.h"

#include "platform/SettingsStore.h"

namespace mosaro {

AppSettings& AppSettings::shared()
{
    static AppSettings settings(SettingsStore::shared());
    // The check modes switch the store to their private file; the values follow it.
    if (settings.m_generation != SettingsStore::shared().generation())
        settings.load();
    return settings;
}

// Only a pointer is kept, so the store must outlive this object.
AppSettings::AppSettings(SettingsStore& store)
    : m_store(&store)
{
    load();
}

void AppSettings::load()
{
    const SettingsStore& store = *m_store;
    m_generation = store.generation();

    // A reload must not keep values from the former file, so every preference is assigned again
    // here even when its key is absent.
    m_background = defaultBackground;
    // Only an array of exactly four numbers is taken, in the r, g, b, a order that setBackground
    // writes; three numbers leave the default in place.
    if (const auto numbers = store.numberArray(backgroundKey); numbers && numbers->size() == 4)
        m_background = RGBA((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
    m_alwaysOnTop = store.boolValue(alwaysOnTopKey).value_or(false);
    m_windowOpacity = store.doubleValue(windowOpacityKey).value_or(defaultWindowOpacity);
    m_keepAspectRatio = store.boolValue(keepAspectRatioKey).value_or(false);
    m_showTooltips = store.boolValue(showTooltipsKey).value_or(defaultShowTooltips);
    m_flipPivot
        = flipPivotFromRaw(store.stringValue(flipPivotKey).value_or(QString())).value_or(defaultFlipPivot);
    m_focusFlipPivot = flipPivotFromRaw(store.stringValue(focusFlipPivotKey).value_or(QString()))
                           .value_or(defaultFocusFlipPivot);
    m_exportFormat = defaultExportFormat;
    // An integer that fromRaw does not know ends at the default, just like an absent one.
    if (const auto raw = store.integerValue(exportFormatKey))
        m_exportFormat = ExportFormats::fromRaw(*raw).value_or(defaultExportFormat);
}

void AppSettings::setBackground(RGBA value)
{
    m_background = value;
    m_store->setNumberArray(backgroundKey, {value.r, value.g, value.b, value.a});
}

void AppSettings::setAlwaysOnTop(bool value)
{
    m_alwaysOnTop = value;
    m_store->setBool(alwaysOnTopKey, value);
}

void AppSettings::setWindowOpacity(double value)
{
    m_windowOpacity = value;
    m_store->setDouble(windowOpacityKey, value);
}

void AppSettings::setKeepAspectRatio(bool value)
{
    m_keepAspectRatio = value;
    m_store->setBool(keepAspectRatioKey, value);
}

void AppSettings::setShowTooltips(bool value)
{
    m_showTooltips = value;
    m_store->setBool(showTooltipsKey, value);
}

void AppSettings::setFlipPivot(FlipPivot value)
{
    m_flipPivot = value;
    m_store->setString(flipPivotKey, rawValue(value));
}

void AppSettings::setFocusFlipPivot(FlipPivot value)
{
    m_focusFlipPivot = value;
    m_store->setString(focusFlipPivotKey, rawValue(value));
}

void AppSettings::setExportFormat(ExportImageFormat value)
{
    m_exportFormat = value;
    m_store->setInteger(exportFormatKey, static_cast<long long>(value));
}

void AppSettings::resetToDefaults()
{
    // Lives until the function returns and so spans all the writes below. The defaults are stored
    // as explicit values, not by removing keys, so a later change of a default constant does not
    // reach a store that was reset.
    const SettingsStore::Batch oneWrite(*m_store);
    setBackground(defaultBackground);
    // This false and the one for the aspect ratio repeat the fallbacks in load; change them
    // together.
    setAlwaysOnTop(false);
    setWindowOpacity(defaultWindowOpacity);
    setKeepAspectRatio(false);
    setShowTooltips(defaultShowTooltips);
    setFlipPivot(defaultFlipPivot);
    setFocusFlipPivot(defaultFocusFlipPivot);
    setExportFormat(defaultExportFormat);
}

} // namespace mosaro
