// LoaderChild.swf shown through a Loader on the stage and nothing else, for
// its frames to match the child's own.
import flash.display.Loader;
import flash.net.URLRequest;

class LoaderShow {
    static function main() {
        var l = new Loader();
        flash.Lib.current.addChild(l);
        // A haxe movie carries its own runtime classes (flash.Boot, flash.Lib):
        // loaded under this movie's domain it would take this movie's instead.
        l.load(new URLRequest("LoaderChild.swf"), new flash.system.LoaderContext(false, new flash.system.ApplicationDomain()));
    }
}
