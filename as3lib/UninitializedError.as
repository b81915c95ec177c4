package {
public dynamic class UninitializedError extends Error {
    public function UninitializedError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "UninitializedError";
    }
    UninitializedError.prototype.name = "UninitializedError";
    public static const length:int = 1;
}
}
