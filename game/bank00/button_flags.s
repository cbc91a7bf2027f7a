; Player button flags (bank 0): two steps of the in-level update that turn buttons into player
; flags for the steps after them in the same frame.
;
; The mid-air pause lets the floating form (form 2) stop in the air: a new press of A, and after
; one every twelfth frame of A held in the air, holds the vertical motion for eight frames. The
; airborne-Down flag 0xA268 is kept for the landing step and the projectile launcher.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $1090, $10EB
; The mid-air pause of form 2: a new press of A (then every twelfth frame held) stops the fall.
.entry func_1090
    ld a, [sA24F]           ; not while the player is walked, nor while the screen shakes
    and a
    ret nz
    ld a, [sA2B3]
    and a
    ret nz
    ld a, [sA216]
    cp $02
    ret nz
    ld a, [sA287]           ; every ability bit blocks it
    and a
    ret nz
    ld a, [sA201]           ; not on the frame a jump starts
    cp $48
    ret nc
    ldh a, [hFF81]
    bit 0, a
    jr z, .held
    ld a, $FF               ; a new press arms the repeat
    ld [sA284], a
    jr .pause
.held:
    ld a, [sA284]           ; the repeat: armed, in the air, A held, every twelfth frame
    and a
    ret z
    ld a, [sA214]
    and a
    ret nz
    ldh a, [hFF80]
    bit 0, a
    ret z
    ld a, [sA27C]
    inc a
    ld [sA27C], a
    cp $0C
    ret c
    xor a
    ld [sA27C], a
.pause:
    ld a, $08               ; eight calls of the vertical motion only count this down
    ld [sA24D], a
    ld a, $18
    ld [sA201], a
    ld a, $06
    ld [sA470], a
    ret
.assert $10E5
; Bytes before the pipe travel that no path reaches.
.unreached $10E5, $10EB
.endbody

.body $126F, $129E
; The airborne-Down flag sA268: set while a form with bit 0 holds Down in the air.
.entry func_126f
    ldh a, [hFF80]          ; Down held, by a form with bit 0, in the air, without an ability
    bit 7, a
    jr z, .clear
    ld a, [sA216]
    bit 0, a
    jr z, .clear
    ld a, [sA214]
    and a
    jr nz, .clear
    ld a, [sA287]
    and $0F
    jr nz, .clear
    ld a, [sA268]           ; the sound only as the flag comes on
    and a
    jr nz, .set
    ld a, $0E
    ld [sA460], a
.set:
    ld a, $FF
    ld [sA268], a
    ret
.clear:
    xor a
    ld [sA268], a
    ret
.assert $129F
.endbody
