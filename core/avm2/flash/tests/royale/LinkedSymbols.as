package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.MovieClip;
import flash.display.SimpleButton;
import flash.display.Sprite;
import flash.geom.Rectangle;
import linked.Box;
import linked.Knob;
import linked.Pic;
import linked.PicView;
import linked.Strip;
import linked.SubBox;

// Classes that the test's SymbolClass binds to library characters, each made
// by `new`: what they hold as soon as they exist.
public class LinkedSymbols extends Sprite {
    public function LinkedSymbols() {
        var b:MovieClip = new Box();
        trace("box " + b.numChildren + " " + b.width + "x" + b.height + " Box " + (b is Box));
        var r:Rectangle = new Box().getBounds(null);
        trace("bounds " + r.x + " " + r.y + " " + r.width + " " + r.height);
        // What engines do with those bounds.
        var drawn:BitmapData = new BitmapData(r.width, r.height, true, 0);
        drawn.draw(new Box());
        trace("drawn " + drawn.width + "x" + drawn.height + " " + drawn.getPixel32(50, 25).toString(16));
        var s:Box = new SubBox();
        trace("subbox " + s.numChildren + " " + s.width + "x" + s.height + " SubBox " + (s is SubBox));
        var strip:Strip = new Strip();
        trace("strip " + strip.totalFrames + " " + strip.numChildren + " " + strip.currentFrame);
        addChild(strip);
        var k:SimpleButton = new Knob();
        trace("knob " + (k.upState != null) + " " + k.width + "x" + k.height + " Knob " + (k is Knob));
        var p:BitmapData = new Pic();
        trace("pic " + p.width + "x" + p.height + " " + p.getPixel32(0, 0).toString(16) + " " +
              p.getPixel32(2, 1).toString(16));
        var v:Bitmap = new PicView();
        trace("picview " + v.width + "x" + v.height + " " + (v.bitmapData != null));
        var shown:MovieClip = new Box();
        shown.x = 10;
        shown.y = 20;
        addChild(shown);
    }
}
}
