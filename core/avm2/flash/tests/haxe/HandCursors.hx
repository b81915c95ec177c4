// Squares in button mode: the pointer over each shows the cursor its
// useHandCursor and enabled ask for ("hand" at x 0, no hand cursor at x 30,
// a disabled MovieClip at x 60).
import flash.display.MovieClip;
import flash.display.Sprite;

class HandCursors {
    static function square(x:Float, s:Sprite):Sprite {
        s.graphics.beginFill(0x3366CC);
        s.graphics.drawRect(0, 0, 20, 20);
        s.x = x;
        s.buttonMode = true;
        flash.Lib.current.addChild(s);
        return s;
    }

    static function main() {
        square(0, new Sprite());
        square(30, new Sprite()).useHandCursor = false;
        var off = new MovieClip();
        off.enabled = false;
        square(60, off);
    }
}
