#pragma once

#include "triggers/hotkey_rules.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QComboBox;

namespace tavrel::app {

class GeneralPage;

// The three key lists of the general page and the rule that keeps their keys
// apart. Every change of a list, by the user or by code, runs the rule: a key
// that another list holds is undone silently, any other key becomes the
// list's accepted key and sets its key code.
class HotkeyLists : public QObject {
    Q_OBJECT
  public:
    // Takes the lists' current keys as their accepted keys. changed runs
    // whenever a key code may have changed.
    HotkeyLists(GeneralPage& page, triggers::HotkeyCodes& codes,
                std::function<void()> changed = {});

    // Sets a key code variable from the list's current key name.
    static void SelectHotkey(std::int32_t& keyCode, const QComboBox& list);
    // Sets the three key codes from the three lists.
    void SelectHotkeys();

    const std::string& acceptedStandardKey() const { return lists_[0].accepted; }
    const std::string& acceptedRegionKey() const { return lists_[1].accepted; }
    const std::string& acceptedItemKey() const { return lists_[2].accepted; }

  private:
    struct List {
        QComboBox* list;
        std::int32_t* keyCode;
        std::string accepted;
    };
    void listChanged(std::size_t index);

    void Changed() const;

    std::array<List, 3> lists_;
    std::function<void()> changed_;
};

} // namespace tavrel::app
