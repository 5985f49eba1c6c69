/*
 * Caches one settings key's string map and rereads it when the store's generation changes.
 */
#include "stores/StoredOverrides.h"

#include "platform/SettingsStore.h"

namespace mosaro {

std::map<QString, QString>& StoredOverrides::map()
{
    SettingsStore& store = SettingsStore::shared();
    if (!m_loaded || m_generation != store.generation()) {
        m_map = store.stringMap(m_key).value_or(std::map<QString, QString>{});
        m_generation = store.generation();
        m_loaded = true;
    }
    return m_map;
}

void StoredOverrides::store(std::map<QString, QString> map)
{
    // Calling map() first brings the generation up to date, so a later read does not reload over
    // this assignment.
    this->map() = std::move(map);
    SettingsStore::shared().setStringMap(m_key, m_map);
}

} // namespace mosaro
