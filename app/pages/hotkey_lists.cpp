/*
 * Ties the general page's three key lists to the three key code fields of HotkeyCodes. The entries
 * of lists_ are standard, region and item, in that order, matching the accessors. Each list's
 * change runs listChanged with the names in the other two lists. The constructor seeds every
 * accepted key before the final SelectHotkeys.
 */
#include "app/pages/hotkey_lists.h"

#include "app/pages/general_page.h"

#include <QComboBox>

namespace tavrel::app {

namespace {

std::string NameIn(const QComboBox& list) {
    return list.currentText().toStdString();
}

} // namespace

HotkeyLists::HotkeyLists(GeneralPage& page, triggers::HotkeyCodes& codes,
                         std::function<void()> changed)
    : lists_{{{page.cboTecla, &codes.standardKeyCode, {}},
              {page.cboRegiao, &codes.regionKeyCode, {}},
              {page.cboItens, &codes.itemKeyCode, {}}}},
      changed_(std::move(changed)) {
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        // This call runs before the connect, and changed_ is already set, so the callback may run
        // during construction.
        listChanged(i);
        connect(lists_[i].list, &QComboBox::currentIndexChanged, this,
                [this, i] { listChanged(i); });
    }
    SelectHotkeys();
}

void HotkeyLists::SelectHotkey(std::int32_t& keyCode, const QComboBox& list) {
    triggers::SelectHotkey(keyCode, NameIn(list));
}

void HotkeyLists::SelectHotkeys() {
    for (const List& entry : lists_) {
        SelectHotkey(*entry.keyCode, *entry.list);
    }
    Changed();
}

void HotkeyLists::Changed() const {
    if (changed_) {
        changed_();
    }
}

void HotkeyLists::listChanged(std::size_t index) {
    List& entry = lists_[index];
    // The other two lists come in cyclic order: for index 2 they are lists 0 and 1.
    const List& otherA = lists_[(index + 1) % lists_.size()];
    const List& otherB = lists_[(index + 2) % lists_.size()];
    if (!triggers::AcceptHotkey(NameIn(*entry.list), NameIn(*otherA.list), NameIn(*otherB.list),
                                entry.accepted, *entry.keyCode)) {
        // Setting the accepted key back runs this rule once more; it passes.
        entry.list->setCurrentText(QString::fromStdString(entry.accepted));
        return;
    }
    // Reached only when the rule accepted the key, so the callback is skipped for an undone choice
    // until the list is set back.
    Changed();
}

} // namespace tavrel::app
