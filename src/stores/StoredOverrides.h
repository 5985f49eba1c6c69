#pragma once

#include <QString>
#include <map>

namespace mosaro {

// The user's overrides kept under one settings key: read on first use and again after the
// settings store switched files (the check modes' private store); every change is written at once.
class StoredOverrides
{
public:
    explicit StoredOverrides(QString key)
        : m_key(std::move(key))
    {
    }

    std::map<QString, QString>& map();
    void store(std::map<QString, QString> map);

private:
    QString m_key;
    std::map<QString, QString> m_map;
    quint64 m_generation = 0;
    bool m_loaded = false;
};

} // namespace mosaro
