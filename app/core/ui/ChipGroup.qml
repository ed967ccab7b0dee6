pragma ComponentBehavior: Bound
import QtQuick
import Zelka.App

// A row of chips over a model of { key, label, icon? } entries that wraps
// onto several lines when narrow. With `multiple` any number of chips can be
// on; otherwise exactly one is (a tap on the chosen one keeps it, unless
// `allowNone`). `selectedKeys` is always a fresh array, so bindings on it
// update.
//
//   ChipGroup {
//       model: [{ key: "bar", label: "Bar" }, { key: "resto", label: "Restaurant" }]
//       selectedKeys: ["bar"]
//       onSelectionEdited: filter.kinds = selectedKeys
//   }
//
// Each chip's objectName is "chip_<key>".
Flow {
    id: group

    property var model: []
    property bool multiple: false
    property bool allowNone: false
    property var selectedKeys: []
    // The colour of a selected chip.
    property color tone: AppColors.gold

    // The user changed the selection (not emitted for assignments).
    signal selectionEdited()

    function isSelected(key) { return selectedKeys.indexOf(key) >= 0 }

    function toggle(key) {
        const keys = selectedKeys.slice()
        const at = keys.indexOf(key)
        if (multiple) {
            if (at >= 0)
                keys.splice(at, 1)
            else
                keys.push(key)
            selectedKeys = keys
        } else if (at < 0) {
            selectedKeys = [key]
        } else if (allowNone) {
            selectedKeys = []
        } else {
            return
        }
        selectionEdited()
    }

    spacing: 8

    Repeater {
        model: group.model
        delegate: AppChip {
            // Arrays give each entry as model.modelData; list models give
            // roles on model itself.
            required property var model
            readonly property var entry: typeof model.modelData === "object" && model.modelData !== null ? model.modelData : model
            objectName: "chip_" + entry.key
            text: entry.label
            iconName: entry.icon || ""
            checkable: false
            checked: group.isSelected(entry.key)
            tone: group.tone
            onClicked: group.toggle(entry.key)
        }
    }
}
