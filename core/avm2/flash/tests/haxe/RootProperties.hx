// The document object's x and name, read back through the display list.
class RootProperties {
    static function main() {
        var root = flash.Lib.current;
        flash.Lib.trace("name " + root.name + " x " + root.x);
        root.x = 0.07;
        root.name = "renamed";
        flash.Lib.trace("name " + root.name + " x " + root.x);
        root.x = 1e12;
        flash.Lib.trace("x " + root.x);
    }
}
