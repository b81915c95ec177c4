package flash.display {
public final class MorphShape extends DisplayObject {
    public function MorphShape() {
        super();
    }
}
}
