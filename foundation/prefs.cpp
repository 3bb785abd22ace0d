#include "foundation/prefs.h"

namespace tev {

bool TevPrefs::GetBool(const std::string& key, bool defaultValue) {
    if (!eng::Preferences::HasKey(key)) return defaultValue;
    return eng::Preferences::GetInt(key) != 0;
}

void TevPrefs::SetBool(const std::string& key, bool value) { eng::Preferences::SetInt(key, value ? 1 : 0); }

DateTime TevPrefs::GetDateTime(const std::string& key, const DateTime& defaultValue) {
    const std::string text = eng::Preferences::GetString(key);
    if (text.empty()) return defaultValue;
    return DateTime::ParseRoundTrip(text);
}

void TevPrefs::SetDateTime(const std::string& key, const DateTime& value) {
    eng::Preferences::SetString(key, value.ToRoundTripString());
}

TimeSpan TevPrefs::GetTimeSpan(const std::string& key, TimeSpan defaultValue) {
    const std::string text = eng::Preferences::GetString(key);
    if (text.empty()) return defaultValue;
    return TimeSpan::Parse(text);
}

void TevPrefs::SetTimeSpan(const std::string& key, TimeSpan value) {
    eng::Preferences::SetString(key, value.ToString());
}

}  // namespace tev
