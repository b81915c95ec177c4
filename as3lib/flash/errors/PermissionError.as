package flash.errors {
public dynamic class PermissionError extends Error {
    public function PermissionError(message:String = "", id:int = 0) {
        super(message, id);
        this.name = "PermissionError";
    }
    PermissionError.prototype.name = "PermissionError";
}
}
