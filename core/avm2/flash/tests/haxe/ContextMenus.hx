// The root's own context menu: custom items (one disabled, one checked, two
// with the same caption, one hidden, a plain object), "menuSelect" as it
// opens and "menuItemSelect" from each chosen item.
import flash.events.ContextMenuEvent;
import flash.ui.ContextMenu;
import flash.ui.ContextMenuBuiltInItems;
import flash.ui.ContextMenuItem;

class ContextMenus {
    static function out(s:String) flash.Lib.trace(s);

    static function item(menu:ContextMenu, caption:String, name:String, separator = false, enabled = true,
            visible = true):ContextMenuItem {
        var i = new ContextMenuItem(caption, separator, enabled, visible);
        i.addEventListener(ContextMenuEvent.MENU_ITEM_SELECT, function(e:ContextMenuEvent) {
            out("chose " + name + " owner " + (e.contextMenuOwner == flash.Lib.current) + " target "
                + (e.mouseTarget == flash.Lib.current));
        });
        menu.customItems.push(i);
        return i;
    }

    static function main() {
        var root = flash.Lib.current;
        var menu = new ContextMenu();
        item(menu, "Disabled one", "disabled", false, false);
        var checked = item(menu, "Checked one", "checked", true);
        // NativeMenuItem.checked is in the AIR externs only.
        Reflect.setProperty(checked, "checked", true);
        menu.customItems.push(cast {caption: "Plain"});
        item(menu, "Same", "same-1");
        item(menu, "Same", "same-2");
        item(menu, "Hidden", "hidden", false, true, false);
        var opens = 0;
        menu.addEventListener(ContextMenuEvent.MENU_SELECT, function(e:ContextMenuEvent) {
            opens++;
            out("menuSelect " + opens + " owner " + (e.contextMenuOwner == root) + " target " + (e.mouseTarget == root));
            // The first menu hides the built-in items, the second has the default ones.
            if (opens == 1) menu.hideBuiltInItems();
            else menu.builtInItems = new ContextMenuBuiltInItems();
        });
        root.contextMenu = menu;
        var copy = menu.clone();
        out("clone " + copy.customItems.length + " " + copy.customItems[0].caption + " " + copy.customItems[0].enabled);
    }
}
