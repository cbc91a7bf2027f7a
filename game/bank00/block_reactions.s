; The player's reactions to special blocks (bank 0), and the head block test.
;
; Once per in-level frame the blocks under two body points (X + 8 and Y + 6, Y + 0x0C through
; the point lookup's offsets) are looked at: 0x50/0x51 hurt, 0x4C-0x4F switch the movement mode
; on for the frame, 0x4A/0x4B end the level, 0x52-0x57 mark a region whose entry and exit clamp
; the speed, start the effect at the player and (on the way out) a jump.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $1BFF, $1D74
; Block reactions at two points of the player's body: harm, level exits, movement mode, regions.
.entry func_1bff
    push hl
    push de
    push bc
    ld a, [sA26D]           ; the movement mode lives one frame; keep the last one
    ld [sA27B], a
    xor a
    ld [sA26D], a
    ldh a, [hFFC2]
    add $10
    ldh [hFFB9], a
.assert $1C12
    ldh a, [hFFC3]
    adc $00
    ldh [hFFBA], a
    ld a, [sA216]           ; the upper point: a tall form standing upright
    and a
    jr z, .lower
    ld a, [sA291]
    and a
    jr nz, .lower
    ldh a, [hFFC0]
    add $16
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    call func_1efa
    and $FE
    cp $50
    jr z, .harmful
.lower:
    ldh a, [hFFC0]
    add $1C
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    call func_1efa
    and $FE
    cp $50
    jr nz, .mode_blocks

.harmful:
    ld a, [sA217]           ; no hurt while a protection timer runs
    ld b, a
    ld a, [sA271]
    or b
    jr nz, .low_on_screen
    ld a, $0F
    ld [sA224], a
    ld a, $14
    ld [sA460], a
    ld a, [sA216]
    and a
    jr nz, .low_on_screen
    ld a, $0F
    ld [sA460], a
.low_on_screen:
    ld a, [sA23B]           ; so low on the screen it is fatal whatever the timers say
    cp $80
    jr c, .harmful_done
    ld a, $80
    ld [sA224], a
    ld a, $0F
    ld [sA460], a
.harmful_done:
    jp .done

.mode_blocks:
    ld a, [sA20D]
    and $FC
    cp $4C
    jr nz, .exit_blocks
    ld a, [sA27B]           ; the first frame on them lifts a low jump counter to 0x18
    and a
    jr nz, .mode_kept
    ld a, [sA201]
    cp $18
    jr nc, .mode_on
    ld a, $18
    ld [sA201], a
    jr .mode_on
.mode_kept:
    ld a, [sA201]
    cp $18
    jr nc, .mode_on
    ld a, $00               ; (two bytes: the effect call lands at 0x1D48)
    ld [sA215], a
.mode_on:
    ld a, $FF
    ld [sA26D], a
    ld a, [sA287]           ; out of a region without its exit
    res 1, a
    ld [sA287], a
    jp .done

.exit_blocks:
    ld a, [sA20D]
    and $FE
    cp $4A
    jr nz, .region
    xor a
    ld [sA53F], a
    ld [sA2B4], a
    ld a, [sA20D]           ; the kind of exit for the end state
    cp $4A
    jr z, .exit_sound
    ld a, $FF
    ld [sA2B4], a
.exit_sound:
    ld a, $03
    ld [sA468], a
    xor a
    ld [sA460], a
    ld [sA478], a
    ld [sA470], a
    ld a, $18
    ldh [hFF9B], a
    ld a, $C0
    ld [sA266], a
    xor a
    ld [sA267], a
    ld [sA2A0], a
    ld [sA299], a
    jp .done

.region:
    ld a, [sA287]           ; B = the flag as it was
    and $02
    ld b, a
    ld a, [sA287]
    res 1, a
    ld [sA287], a
    ld a, [sA20D]
    cp $52
    jr c, .changed
    cp $58
    jr nc, .changed
    ld a, [sA287]
    set 1, a
    ld [sA287], a
    xor a
    ld [sA284], a
    ld a, [sA287]
    res 2, a
    ld [sA287], a
.changed:
    ld a, [sA287]
    and $02
    cp b
    jr z, .done
    ld a, [sA200]           ; in or out: the speed within 0x48-0xBF
    cp $C0
    jr c, .slow_edge
    ld a, $BF
    ld [sA200], a
.slow_edge:
    ld a, [sA200]
    cp $48
    jr nc, .effect
    ld a, $48
    ld [sA200], a
.effect:
.assert $1D48
    call func_3735
    ld a, [sA287]
    bit 1, a
    jr nz, .done
    ld a, $46               ; out of the region: a jump, higher with Up held
    ld [sA201], a
    ld a, $FF
    ld [sA215], a
    ldh a, [hFF80]
    bit 6, a
    jr z, .done
    ld a, $FF
    ld [sA2DE], a
.done:
    pop bc
    pop de
    pop hl
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $1D74
.endbody

; The block at the player's head: A = the block, carry when it is solid for the head (below 0x38,
; or 0x7E); BC, DE and HL kept, the probe point and 0xA20D left set.
.body $1DFE, $1E35
.entry func_1dfe
    push hl
    push de
    push bc
    ldh a, [hFFC2]
    add $10
    ldh [hFFB9], a
.assert $1E07
    ldh a, [hFFC3]
    adc $00
    ldh [hFFBA], a
    ld a, [sA216]           ; the head lies lower in the small form
    and a
    jr nz, .tall
    ld b, $1C
    jr .height
.tall:
    ld b, $12
.height:
    ldh a, [hFFC0]
    add b
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    call func_1efa
    cp $7E
    jr nz, .below
    scf
    pop bc
    pop de
    pop hl
    ret
.below:
    cp $38
    pop bc
    pop de
    pop hl
    ret
.assert $1E36
.endbody
