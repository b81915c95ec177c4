// LoaderChild.swf shown through a Loader on the stage and nothing else, for
// its frames to match the child's own.
import flash.display.Loader;
import flash.net.URLRequest;

class LoaderShow {
    static function main() {
        var l = new Loader();
        flash.Lib.current.addChild(l);
        l.load(new URLRequest("LoaderChild.swf"));
    }
}
