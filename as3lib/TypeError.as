package {
public dynamic class TypeError extends Error {
    public function TypeError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "TypeError";
    }
    TypeError.prototype.name = "TypeError";
    public static const length:int = 1;
}
}
