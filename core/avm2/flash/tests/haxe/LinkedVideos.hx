// A Video subclass that the movie's SymbolClass binds to a DefineVideoStream
// ("linked") beside a plain Video ("plain"), both made by script.
import flash.media.Video;

class LinkedVideo extends Video {
    public function new() {
        super();
    }
}

class LinkedVideos {
    static function main() {
        var root = flash.Lib.current;
        var linked = new LinkedVideo();
        linked.name = "linked";
        root.addChild(linked);
        var plain = new Video();
        plain.name = "plain";
        root.addChild(plain);
        flash.Lib.trace("made " + Std.isOfType(linked, Video) + " " + root.numChildren);
    }
}
