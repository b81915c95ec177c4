package {
import flash.display.Sprite;
import pkgfn.describe;

// Package-level functions see the movie's own classes: called by name, and
// called through a closure taken from their package.
public class PackageFunctions extends Sprite {
    public function PackageFunctions() {
        trace("called " + describe(3));
        var f:Function = describe;
        trace("closure " + f(5));
    }
}
}
