package linked {
import flash.display.Bitmap;
// A Bitmap class bound to the same 3x2 bitmap.
public class PicView extends Bitmap {}
}
