// Two Loaders: one shows a picture from loadBytes (at 0,0, four times its
// 5x4 pixels), the other LoaderPicksChild.swf, whose root draws from 20,30 to
// 170,120 (moved to x 200). A press says which object the pointer picked.
import flash.display.DisplayObject;
import flash.display.Loader;
import flash.events.MouseEvent;
import flash.net.URLRequest;
import flash.utils.ByteArray;

class LoaderPicks {
    static function main() {
        var root = flash.Lib.current;
        var pic = new Loader();
        pic.name = "pic";
        var bytes = new ByteArray();
        for (b in PicBytes.png) bytes.writeByte(b);
        pic.loadBytes(bytes);
        pic.scaleX = pic.scaleY = 4;
        root.addChild(pic);
        var movie = new Loader();
        movie.name = "movie";
        movie.x = 200;
        // A haxe movie carries its own runtime classes: apart from this one's.
        movie.load(new URLRequest("LoaderPicksChild.swf"), new flash.system.LoaderContext(false, new flash.system.ApplicationDomain()));
        root.addChild(movie);
        root.stage.addEventListener(MouseEvent.MOUSE_DOWN, function(e:MouseEvent) {
            var t:DisplayObject = cast e.target;
            flash.Lib.trace("down " + (t == root.stage ? "stage" : t.name));
        });
    }
}
