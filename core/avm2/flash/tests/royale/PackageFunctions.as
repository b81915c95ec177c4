package {
import flash.display.Sprite;
import pkgfn.label;

// Package functions find their movie's classes when called directly, as a
// value and from the library's own callbacks.
public class PackageFunctions extends Sprite {
    public function PackageFunctions() {
        trace("direct " + label(1));
        var f:Function = label;
        trace("value " + f(2));
        trace("closure " + (function():String { return label(3); })());
        trace("callback " + [5].map(label).join(","));
    }
}
}
