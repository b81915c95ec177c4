package linked {
import flash.display.MovieClip;
// Bound by SymbolClass to a sprite of one 100x50 rectangle.
public class Box extends MovieClip {}
}
