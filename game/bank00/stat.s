; The LCD STAT interrupt handler and the palette-set load.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; In state 4 the background palette becomes 0xE4; A and the flags of the interrupted code
; change, as the game has it.
; The bytes in front of the handler are data.
.data $35EA, $3729

.body $372A, $3734
; The LCD STAT handler: in game state 4 writes 0xE4 to rBGP; RETI.
.entry func_372a
    ldh a, [hFF9B]
    cp $04
    jr nz, .done
    ld a, $E4
    ldh [rBGP], a
.done:
.assert $3734
.entry func_3734                ; the handler's RETI, an entry of its own in the resume cases
    reti
.endbody

; 64 bytes of colour data from bank 0x26 at HL into the WRAM buffer at 0xD200 (the caller has
; selected WRAM bank 2), then the bank that 0xA24E names again.
.body $1905, $1919
.entry func_1905
    ld a, $26
    ld [MBC_BANK], a    ; the shadow unchanged
    ld bc, $0040
    ld de, wD200
    call func_0336
.assert $1913
    ld a, [sA24E]
.assert $1916
    call func_2b0c          ; select bank A (shadow and register)
.assert $1919
.entry func_1919                ; the copy's RET, an entry of its own in the resume cases
    ret
.endbody
