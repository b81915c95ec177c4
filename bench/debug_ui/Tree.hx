// 2,000 display objects for the debug windows' benchmark: 40 named sprites
// of 49 named shapes each under the root clip.
import flash.display.Shape;
import flash.display.Sprite;

class Tree {
    static function main() {
        var root = flash.Lib.current;
        for (i in 0...40) {
            var group = new Sprite();
            group.name = "group" + i;
            for (j in 0...49) {
                var s = new Shape();
                s.name = "item" + i + "_" + j;
                s.graphics.beginFill(0x336699);
                s.graphics.drawRect(j, i, 1, 1);
                s.graphics.endFill();
                group.addChild(s);
            }
            root.addChild(group);
        }
    }
}
